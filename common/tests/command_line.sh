#!/bin/sh
# The command-line modes of the built programs as a script calls them:
# output on stdout, messages on stderr, exit codes; a write that fails is
# never exit 0.
# Usage: command_line.sh STICHSIM BINOMTAB HEILTEST
set -u
stichsim=$1 binomtab=$2 heiltest=$3
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0

fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

# expect CODE STDOUT-PATTERN STDERR-PATTERN -- COMMAND...: an empty pattern
# means the stream must be empty.
expect() {
  code=$1 out=$2 err=$3
  shift 4
  "$@" >"$dir/out" 2>"$dir/err" </dev/null
  rc=$?
  [ "$rc" -eq "$code" ] || fail "$*: exit $rc, expected $code"
  if [ -z "$out" ]; then
    [ -s "$dir/out" ] && fail "$*: output on stdout"
  else
    grep -q -- "$out" "$dir/out" || fail "$*: stdout lacks '$out'"
  fi
  if [ -z "$err" ]; then
    [ -s "$dir/err" ] && fail "$*: output on stderr: $(cat "$dir/err")"
  else
    grep -q -- "$err" "$dir/err" || fail "$*: stderr lacks '$err': $(cat "$dir/err")"
    [ "$(wc -l <"$dir/err")" -eq 1 ] || fail "$*: more than one line on stderr"
  fi
}

expect 0 'P(X <=  2) = 15.63%' '' -- "$heiltest" 10 12 8 0.05
[ "$(wc -l <"$dir/out")" -eq 3 ] || fail "heiltest 10 12 8 0.05: not three lines"
expect 2 '' 'Es muß N2 >= W sein.' -- "$heiltest" 10 7 8 0.05
expect 2 '' 'N muß eine ganze Zahl von 1 bis 65534 sein, nicht "70000".' -- "$binomtab" 70000 0.5
expect 2 '' '^Aufruf: binomtab' -- "$binomtab" 20
expect 2 '' 'ANZAHL muß' -- "$stichsim" 20 0.5 x
expect 0 '^k,P(X=k),P(X<=k),P(X>=k)' '' -- "$binomtab" --csv 20 0.5
expect 0 '^Ablehnungsbereich: X >= 15, P(X >= 15) = 0.0207 <= 0.05$' '' -- "$binomtab" --test rechts 20 0.5
expect 2 '' 'binomtab: --alpha muß eine Zahl echt zwischen 0 und 1 sein, nicht "1".' -- "$binomtab" --test links --alpha 1 20 0.5
expect 2 '' 'stichsim: --alpha gilt nur mit --test.' -- "$stichsim" --alpha 0.1 20 0.5 10
expect 0 '^nr;erfolge' '' -- "$stichsim" --csv=de --seed 7 20 0.5 10

# --help fits an 80-column terminal: no line wider than 80 characters.
for program in "$stichsim" "$binomtab" "$heiltest"; do
  width=$("$program" --help | LC_ALL=C.UTF-8 wc -L)
  [ "$width" -le 80 ] || fail "$program --help: a line of $width columns: $("$program" --help | LC_ALL=C.UTF-8 awk 'length > 80')"
done

# The same seed, the same output, byte for byte.
"$stichsim" 20 0.5 100 --seed 7 >"$dir/a" && "$stichsim" 20 0.5 100 --seed 7 >"$dir/b" &&
  cmp -s "$dir/a" "$dir/b" || fail "stichsim --seed 7 does not repeat"

# A full device: the runtime error stop's line on stderr, its code.
if [ -w /dev/full ]; then
  for run in "$binomtab 20 0.5" "$binomtab --csv 65534 0.5" "$heiltest 32767 32767 32767 1" \
    "$stichsim --seed 7 20 0.5 100" "$stichsim --csv 20 0.5 10" "$binomtab --help"; do
    # shellcheck disable=SC2086
    $run >/dev/full 2>"$dir/err"
    rc=$?
    [ "$rc" -ne 0 ] || fail "$run > /dev/full: exit 0"
  done
  "$binomtab" 20 0.5 >/dev/full 2>"$dir/err"
  grep -q '^Runtime error 028 at ' "$dir/err" || fail "binomtab > /dev/full: no runtime error line: $(cat "$dir/err")"
fi

# Chart files drawn by the chart module the programs load, in each of its
# formats; a file that cannot be written is the runtime error stop with the
# system's error number.
"$stichsim" --seed 7 --grafik "$dir/s.svg" 20 0.5 100 >/dev/null &&
  grep -q '^<svg ' "$dir/s.svg" || fail "stichsim --grafik s.svg: no SVG"
"$binomtab" --grafik "$dir/b.png" 20 0.5 >/dev/null &&
  [ "$(od -An -tx1 -N4 "$dir/b.png" | tr -d ' \n')" = 89504e47 ] || fail "binomtab --grafik b.png: no PNG"
"$heiltest" --grafik "$dir/h.pdf" 10 12 8 0.05 >/dev/null &&
  [ "$(head -c 5 "$dir/h.pdf")" = %PDF- ] || fail "heiltest --grafik h.pdf: no PDF"
"$binomtab" --grafik "$dir/fehlt/b.png" 20 0.5 >/dev/null 2>"$dir/err"
rc=$?
[ "$rc" -eq 2 ] || fail "binomtab --grafik into a missing folder: exit $rc, expected 2 (ENOENT)"
grep -q "^Die Grafik kann nicht geschrieben werden: $dir/fehlt/b.png: No such file or directory\$" "$dir/err" ||
  fail "binomtab --grafik into a missing folder: $(cat "$dir/err")"

[ "$failures" -eq 0 ] || exit 1
echo "all command-line checks passed"

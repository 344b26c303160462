#!/bin/sh
# The programs with standard input, output and error as scripts give them:
# files, pipes, full devices, closed descriptors. One table per concern;
# each row runs one shell command (bounded by a timeout) and checks its exit
# code, a text its standard output must hold, and its standard error
# (exactly, "" for none).
# Usage: standard_streams.sh output|descriptors|keys|outside STICHSIM BINOMTAB HEILTEST CLOSE_FAILS
# (CLOSE_FAILS: a library for LD_PRELOAD whose close of standard output fails)
concern=$1
stichsim=$2
binomtab=$3
heiltest=$4
closefails=$5
# The sanitizers' runtime need not come first for that library.
ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0"
export stichsim binomtab heiltest closefails ASAN_OPTIONS
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
failures=0

# row NAME CODE STDOUT-TEXT STDERR COMMAND
row() {
  name=$1 code=$2 text=$3 err=$4 command=$5
  timeout 20 sh -c "$command" >"$dir/out" 2>"$dir/err"
  got=$?
  problem=
  [ "$got" -eq "$code" ] || problem="exit code $got, expected $code"
  [ -z "$text" ] || grep -qF -- "$text" "$dir/out" || problem="$problem; standard output lacks \"$text\""
  [ "$(cat "$dir/err")" = "$(printf "$err")" ] || problem="$problem; standard error: \"$(cat "$dir/err")\""
  if [ -n "$problem" ]; then
    echo "FAIL $name: $problem"
    sed 's/^/  | /' "$dir/out"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

road20='20\n0.5\nB\n \nn'
full='Die Ausgabe ließ sich nicht schreiben: No space left on device.'
closed='Die Ausgabe ließ sich nicht schreiben: Bad file descriptor.'
ended='Die Eingabe ist zu Ende, bevor das Programm fertig war.'

case $concern in
output)
  # Lost output is never a normal end: the error number of the failed
  # write, the cause on standard error; a reader that went away ends the
  # program quietly. The outer sh reports the program's code ($? of the
  # pipeline's first command through a file).
  row full-device 28 "" "$full" "printf '$road20' | \"\$binomtab\" >/dev/full"
  row closed-output 9 "" "$closed" "printf '$road20' | \"\$binomtab\" >&-"
  # Far more than a pipe holds, so that the reader is surely gone.
  row reader-gone 32 "" "" \
    "{ { printf 'a\nb\nc\n250\n0.5\n65535\nB\n'; yes ''; } | \"\$stichsim\"; echo \$? >\"$dir/code\"; } |
     head -c 10 >/dev/null; exit \$(cat \"$dir/code\")"
  # A file that can take only part of the record (as on a nearly full
  # disk): the write that gets only part through is followed by the one
  # that fails.
  row file-cut-short 27 "" "Die Ausgabe ließ sich nicht schreiben: File too large." \
    "trap '' XFSZ; ulimit -f 1; printf '$road20' | \"\$binomtab\" >\"$dir/cut\""
  # The same without the shell's help: the programs themselves turn the
  # file size limit into the failed write, in the dialog and on the command
  # line, and the command line ends as quietly as the dialog when its
  # reader went away.
  row file-size-limit 27 "" "Die Ausgabe ließ sich nicht schreiben: File too large." \
    "ulimit -f 1; printf '$road20' | \"\$binomtab\" >\"$dir/cut\""
  row command-line-file-size-limit 27 "" \
    "Runtime error 027 at 0002:0005.\nDie Ausgabe ließ sich nicht schreiben: File too large." \
    "ulimit -f 1; \"\$binomtab\" 65534 0.5 >\"$dir/cut\""
  row command-line-reader-gone 32 "" "" \
    "{ \"\$stichsim\" --seed 1 250 0.5 65535; echo \$? >\"$dir/code\"; } | head -c 10 >/dev/null; exit \$(cat \"$dir/code\")"
  row help-full-device 28 "" "$full" "\"\$heiltest\" --help >/dev/full"
  row stichsim-full-device 28 "" "$full" "printf 'a\nb\nc\n10\n0.5\n30\nB\n' | \"\$stichsim\" >/dev/full"
  row record-written 0 "17      0.0011      0.9998" "" "printf '$road20' | \"\$binomtab\""
  # A failure that only the close of standard output reports (a network
  # file system) is no normal end: in the dialog, on the command line and
  # with the answer to --version.
  late='Die Ausgabe ließ sich nicht schreiben: Input/output error.'
  row close-fails-dialog 5 "" "$late" \
    "printf '$road20' | LD_PRELOAD=\"\$closefails\" \"\$binomtab\" >\"$dir/record\""
  row close-fails-command-line 5 "" "$late" "LD_PRELOAD=\"\$closefails\" \"\$heiltest\" 10 12 8 0.05 >\"$dir/lines\""
  row close-fails-version 5 "" "$late" "LD_PRELOAD=\"\$closefails\" \"\$stichsim\" --version >\"$dir/version\""
  ;;
descriptors)
  # A closed descriptor is held on /dev/null: a closed standard input ends
  # like an empty one, a closed standard error loses only the notices.
  row closed-input 254 "Berechnung von Binomialverteilungen" "$ended" "\"\$binomtab\" <&-"
  row closed-input-heiltest 254 "Irrtumswahrscheinlichkeit" "$ended" "\"\$heiltest\" <&-"
  row closed-error 0 "17      0.0011      0.9998" "" "printf '$road20' | \"\$binomtab\" 2>&-"
  row closed-input-and-output 254 "" "$ended\n$closed" "\"\$binomtab\" <&- >&-"
  ;;
keys)
  # Each single-key wait takes one whole line: its first character is the
  # key, an empty line is Enter.
  row page-break-and-repeat 0 "Binomialverteilung für n =    10 und p = 0.5000" "" \
    "printf '20\n0.5\nB\nx\nj\n10\n0.5\nB\nn\n' | \"\$binomtab\""
  row key-after-refusal 0 "P(X <=  2) = 15.63%" "" \
    "printf '0.05\n10\n5\n8\ny\nweiter\n0.05\n10\n12\n8\ny\n' | \"\$heiltest\""
  row last-line-without-line-end 0 "17      0.0011      0.9998" "" "printf '$road20' | \"\$binomtab\""
  row repeat-in-stichsim 0 "4 Stichproben-Simulationen" "" \
    "printf 'a\nb\nc\n10\n0.5\n2\nB\nja\na\nb\nc\n10\n0.5\n4\nB\n\n' | \"\$stichsim\""
  ;;
outside)
  # Text from outside quoted in a message shows its control characters in
  # caret notation (ESC as ^[): nothing of it acts on the terminal.
  esc="\$(printf '\\033')"
  row operand-with-escape 2 "" 'binomtab: N muß eine ganze Zahl von 1 bis 65534 sein, nicht "20^[[2J".' \
    "\"\$binomtab\" \"20${esc}[2J\" 0.5"
  row seed-with-escape 2 "" \
    'stichsim: --seed braucht eine ganze Zahl von 0 bis 18446744073709551615, nicht "7^[]0;x^G" (Hilfe mit --help)' \
    "\"\$stichsim\" --seed \"7${esc}]0;x\$(printf '\\007')\""
  row chart-name-with-escape 2 "" \
    'Runtime error 002 at 0002:0006.\nDie Grafik kann nicht geschrieben werden: keine-mappe/a^[[2J.png: No such file or directory' \
    "\"\$binomtab\" --grafik \"keine-mappe/a${esc}[2J.png\" 20 0.5"
  row chart-ending-with-escape 2 "" \
    'heiltest: --grafik: der Dateiname "a^[[2J" muß auf .svg, .pdf oder .png enden (oder - für eine Textgrafik)' \
    "\"\$heiltest\" --grafik \"a${esc}[2J\" 10 12 8 0.05"
  ;;
*)
  echo "unknown concern $concern"
  exit 2
  ;;
esac
[ "$failures" -eq 0 ]

#!/bin/sh
# A program copied without its drawing module, or beside a broken one: a
# PDF or PNG chart ends with a German line that names the module and where
# it was looked for, and the runtime error stop with the system's number;
# no chart file appears; SVG is drawn without it. Each row runs the copied program and checks its
# exit code and a text its standard error must hold.
# Usage: chart_module_missing.sh BINOMTAB
dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
mkdir "$dir/bin"
cp "$1" "$dir/bin/binomtab"
module="$dir/lib/statistik-lehrprogramme/chart/chart-cairo.so"
failures=0

# row NAME CODE STDERR-TEXT FILE
row() {
  name=$1 code=$2 text=$3 file=$4
  rm -f "$dir/$file"
  timeout 20 "$dir/bin/binomtab" --grafik "$dir/$file" 20 0.5 >/dev/null 2>"$dir/err"
  got=$?
  problem=
  [ "$got" -eq "$code" ] || problem="exit code $got, expected $code"
  [ -z "$text" ] || grep -qF -- "$text" "$dir/err" || problem="$problem; standard error lacks \"$text\""
  if [ "$code" -ne 0 ] && [ -e "$dir/$file" ]; then problem="$problem; $file was written"; fi
  if [ -n "$problem" ]; then
    echo "FAIL $name: $problem"
    sed 's/^/  | /' "$dir/err"
    failures=$((failures + 1))
  else
    echo "ok   $name"
  fi
}

row "PNG without the module" 2 "Das Grafikmodul chart-cairo.so fehlt, gesucht als $module" c.png
row "its error number" 2 "Runtime error 002" c.png
row "PDF without the module" 2 "gesucht als $module" c.pdf
row "SVG needs no module" 0 "" c.svg
grep -q "<text" "$dir/c.svg" || { echo "FAIL the SVG without the module has no text elements"; failures=$((failures + 1)); }
mkdir -p "$(dirname "$module")"
echo "no module" >"$module"
row "a file that is no module" 80 "Das Grafikmodul chart-cairo.so kann nicht geladen werden: $module" c.png
[ "$failures" -eq 0 ]

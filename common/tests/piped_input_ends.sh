#!/bin/sh
# A program fed by a pipe that ends while it waits: it must end at once
# with the German notice and exit code 254, not hang or spin.
# Usage: piped_input_ends.sh PROGRAM INPUT (printf format)
program=$1
input=$2
out=$(mktemp)
trap 'rm -f "$out"' EXIT
printf "$input" | timeout 10 "$program" >"$out"
code=$?
if [ "$code" -ne 254 ]; then
  echo "exit code $code, expected 254"; cat "$out"; exit 1
fi
grep -q 'Die Eingabe ist zu Ende, bevor das Programm fertig war.' "$out" || { echo "no notice:"; cat "$out"; exit 1; }
# The record is plain text: no escape sequence reached it.
if grep -q "$(printf '\033')" "$out"; then echo "escape sequences in the text record"; exit 1; fi
echo "ended with 254 and the notice"

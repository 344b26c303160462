#!/bin/sh
# A program fed by a pipe that ends while it waits: it must end at once
# with the German notice on standard error and exit code 254, not hang or
# spin; the record on standard output holds only what the screen showed.
# Usage: piped_input_ends.sh PROGRAM INPUT (printf format)
program=$1
input=$2
out=$(mktemp)
err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT
printf "$input" | timeout 10 "$program" >"$out" 2>"$err"
code=$?
if [ "$code" -ne 254 ]; then
  echo "exit code $code, expected 254"; cat "$out" "$err"; exit 1
fi
notice='Die Eingabe ist zu Ende, bevor das Programm fertig war.'
[ "$(cat "$err")" = "$notice" ] || { echo "standard error, expected the notice alone:"; cat "$err"; exit 1; }
if grep -q "$notice" "$out"; then echo "the notice is in the record"; exit 1; fi
# The record is plain text: no escape sequence reached it.
if grep -q "$(printf '\033')" "$out"; then echo "escape sequences in the text record"; exit 1; fi
echo "ended with 254 and the notice"

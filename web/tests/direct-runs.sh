#!/bin/sh
# The runs of "Direkt berechnen" (fixtures/direct/runs.txt) on the native
# programs: their text, --csv and --csv=de output (or, for a refused run,
# standard error and exit code 2) must be the fixtures byte for byte, which
# the pages are checked against in the browser; so must the chart of a run
# (--grafik NAME.svg) where the fixture NAME.svg is there.
#   direct-runs.sh BUILD_DIR [--write | --write-charts]
set -eu
build=$1
write=${2:-}
here=$(cd "$(dirname "$0")" && pwd)
fixtures=$here/fixtures/direct
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
tab=$(printf '\t')

# A fixture is the output itself, or, for an output too large to keep,
# FIXTURE.sha256: the SHA-256 of its bytes in hex.
same() {  # same FIXTURE OUTPUT
  if [ -f "$1.sha256" ]; then
    digest=$(sha256sum < "$2" | cut -d' ' -f1)
    if [ -n "$write" ]; then
      echo "$digest" > "$1.sha256"
    elif [ "$digest" != "$(cat "$1.sha256")" ]; then
      echo "FAIL $(basename "$1") differs: its SHA-256 is $digest"
      exit 1
    fi
  elif [ -n "$write" ]; then
    cp "$2" "$1"
  elif ! cmp -s "$1" "$2"; then
    echo "FAIL $(basename "$1") differs:"
    diff "$1" "$2" | head -20 || true
    exit 1
  fi
}

grep -v '^#' "$fixtures/runs.txt" | while IFS="$tab" read -r name page rest; do
  program=${page%%.html*}
  IFS="$tab"
  # shellcheck disable=SC2086  # the arguments are split at the tabs
  set -- $rest
  unset IFS
  code=0
  "$build/$program/$program" "$@" > "$scratch/out" 2> "$scratch/err" || code=$?
  if [ "$code" -eq 2 ]; then
    same "$fixtures/$name.err" "$scratch/err"
    continue
  elif [ "$code" -ne 0 ]; then
    echo "FAIL $name: exit code $code"
    exit 1
  fi
  same "$fixtures/$name.txt" "$scratch/out"
  "$build/$program/$program" --csv "$@" > "$scratch/csv"
  same "$fixtures/$name.csv" "$scratch/csv"
  "$build/$program/$program" --csv=de "$@" > "$scratch/csv"
  same "$fixtures/$name.de.csv" "$scratch/csv"
  if [ -f "$fixtures/$name.svg" ] || [ "$write" = --write-charts ]; then
    "$build/$program/$program" --grafik "$scratch/chart.svg" "$@" > /dev/null
    same "$fixtures/$name.svg" "$scratch/chart.svg"
  fi
done
echo "the native runs are the fixtures"

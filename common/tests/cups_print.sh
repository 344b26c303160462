#!/bin/sh
# Printing through a real print server: a cupsd of the test's own, with a
# raw queue on /dev/null, reached through its socket (CUPS_SERVER).
#   pause    a pause at a page break longer than the server's Timeout for
#            idle clients: the job is printed whole
#   stopped  a server that has stopped answering (SIGSTOP): after the
#            program's message that nothing is printed, nothing is printed,
#            also once the server goes on
# Usage: cups_print.sh pause|stopped BINOMTAB
# Exit code 77 (skipped) without cupsd, lp and lpadmin or without root.
check=$1
binomtab=$2
for command in cupsd lp lpadmin lpstat; do
  command -v "$command" >/dev/null 2>&1 || { echo "skipped: $command is not installed"; exit 77; }
done
[ "$(id -u)" -eq 0 ] || { echo "skipped: cupsd needs root"; exit 77; }
getent passwd lp >/dev/null || { echo "skipped: no user lp"; exit 77; }

dir=$(mktemp -d)
server=
cleanup() {
  if [ -n "$server" ]; then
    kill -CONT "$server" 2>/dev/null
    kill "$server" 2>/dev/null
    wait "$server"
  fi
  rm -rf "$dir"
}
trap cleanup EXIT
fail() {
  echo "FAIL $check: $*"
  sed 's/^/  | /' "$dir/err" 2>/dev/null
  exit 1
}

mkdir "$dir/spool" "$dir/cache" "$dir/state" "$dir/log" "$dir/ppd"
chgrp lp "$dir" "$dir/ppd" "$dir/state"
chmod 755 "$dir"
chown lp "$dir/spool" "$dir/cache"
cat >"$dir/cupsd.conf" <<CONF
Listen $dir/socket
Timeout 3
PreserveJobFiles Yes
PreserveJobHistory Yes
LogLevel info
WebInterface No
Browsing No
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
cat >"$dir/cups-files.conf" <<CONF
ServerRoot $dir
RequestRoot $dir/spool
CacheDir $dir/cache
StateDir $dir/state
TempDir $dir/spool
ErrorLog $dir/log/error_log
AccessLog $dir/log/access_log
PageLog $dir/log/page_log
Printcap $dir/printcap
FileDevice Yes
ServerBin /usr/lib/cups
DataDir /usr/share/cups
User lp
Group lp
CONF
cupsd -f -c "$dir/cupsd.conf" -s "$dir/cups-files.conf" >"$dir/log/cupsd" 2>&1 &
server=$!
export CUPS_SERVER="$dir/socket"
unset LPDEST PRINTER
for i in $(seq 100); do
  [ -S "$dir/socket" ] && lpstat -r >/dev/null 2>&1 && break
  sleep 0.1
done
# A server that has just started may still refuse a new queue for a moment.
added=
for i in $(seq 10); do
  lpadmin -p stats -E -v file:///dev/null -m raw 2>"$dir/err" && lpadmin -d stats 2>>"$dir/err" && { added=1; break; }
  sleep 0.5
done
[ -n "$added" ] || { cat "$dir/log/cupsd" "$dir/log/error_log"; fail "the print server did not start"; }

jobs() { lpstat -W all -o stats 2>/dev/null | grep -c '^stats-'; }
# The document of the completed job N, as the server keeps it.
document() { cat "$dir/spool/d$(printf %05d "$1")-001" 2>/dev/null; }

case $check in
pause)
  # binomtab 3000 0.5 on the printer: six page breaks; the first waits 5 s
  # for its key, the server drops a client idle for 3 s.
  { printf '3000\n0.5\nd\nj\n'; sleep 5; printf ' \n \n \n \n \n \n \n'; } |
    timeout 60 "$binomtab" >/dev/null 2>"$dir/err"
  code=$?
  [ "$code" -eq 0 ] || fail "exit code $code"
  for i in $(seq 100); do
    lpstat -W completed -o stats 2>/dev/null | grep -q '^stats-1 ' && break
    sleep 0.1
  done
  lpstat -W completed -o stats | grep -q '^stats-1 ' || fail "job 1 not completed: $(lpstat -W all -o)"
  [ "$(jobs)" -eq 1 ] || fail "$(jobs) jobs"
  expected=$("$binomtab" 3000 0.5)
  # The whole table in one job: the same rows as the command line gives,
  # with a header at each page.
  document 1 | tr -d '\r' | grep -qF '                            3000      0.0000      1.0000' ||
    fail "the job lacks the last row"
  rows=$(document 1 | tr -d '\r' | grep -cE '^ +[0-9]+ +[0-9]\.[0-9]{4} +[0-9]\.[0-9]{4}$')
  want=$(printf '%s\n' "$expected" | grep -cE '^ +[0-9]+ +[0-9]\.[0-9]{4} +[0-9]\.[0-9]{4}$')
  [ "$rows" -eq "$want" ] || fail "the job holds $rows rows, the table $want"
  ;;
stopped)
  kill -STOP "$server"
  printf '20\n0.5\nd\nj\nn\n' | timeout 60 "$binomtab" >/dev/null 2>"$dir/err"
  code=$?
  [ "$code" -eq 160 ] || fail "exit code $code"
  grep -qF 'Der Druckauftrag wurde nicht gedruckt: lp hat 30 Sekunden nicht geantwortet und wurde beendet.' \
    "$dir/err" || fail "no message that nothing is printed"
  kill -CONT "$server"
  # The server catches up with what it was sent while it was stopped.
  sleep 3
  [ "$(jobs)" -eq 0 ] || fail "a job reached the server: $(lpstat -W all -o)"
  ;;
*)
  echo "usage: cups_print.sh pause|stopped BINOMTAB" >&2
  exit 2
  ;;
esac
echo "ok   $check"

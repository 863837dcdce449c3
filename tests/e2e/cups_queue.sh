# A private CUPS spooler for the printing tests: its own configuration, spool
# and socket in a temporary folder, so the machine's own spooler, its queues
# and its default destination are never touched, and tests that print can run
# side by side. Jobs go to a raw queue whose backend appends every job's bytes
# to a file (CUPS 2.4 writes nothing for a raw queue with a plain file: device,
# because no filter runs to copy the data).
#
#   source "$(dirname "$0")/cups_queue.sh"
#   cups_start                     # exports CUPS_SERVER; exit 77 when unusable
#   cups_add_queue e2e-raw         # the default destination; its output file:
#   cups_output                    #   where the jobs' bytes arrive
#   cups_assert_output FILE WHAT   # the jobs' bytes equal FILE, else fail
#   cups_stop                      # the spooler ends (printer faults)
#   cups_cleanup                   # stop and remove everything (run on exit)

CUPS_DIR=""
CUPS_PID=""

cups_log() { echo "cups: $*" >&2; }

cups_start() {
  local tool
  for tool in cupsd lpadmin lpstat; do
    if ! command -v "$tool" >/dev/null && [[ ! -x /usr/sbin/$tool ]]; then
      echo "SKIP: $tool is not installed" >&2
      exit 77
    fi
  done
  if [[ $(id -u) -ne 0 ]]; then
    echo "SKIP: a private CUPS spooler needs root" >&2
    exit 77
  fi
  PATH=$PATH:/usr/sbin
  CUPS_DIR=$(mktemp -d /tmp/morse-cups.XXXXXX)
  chmod 755 "$CUPS_DIR"
  mkdir -p "$CUPS_DIR"/{etc,spool/tmp,cache,run,log,out,lib/backend}
  chmod 777 "$CUPS_DIR/out"
  local dir
  for dir in filter daemon cgi-bin monitor notifier; do
    ln -s "/usr/lib/cups/$dir" "$CUPS_DIR/lib/$dir"
  done
  cat >"$CUPS_DIR/lib/backend/capture" <<'BACKEND'
#!/bin/sh
# Appends each job's bytes to the file named by the device URI.
if [ $# -eq 0 ]; then
  echo 'file capture "Unknown" "Capture to a file"'
  exit 0
fi
out=${DEVICE_URI#capture:}
if [ $# -ge 6 ]; then cat "$6" >>"$out" || exit 1; else cat >>"$out" || exit 1; fi
exit 0
BACKEND
  chmod 755 "$CUPS_DIR/lib/backend/capture"
  cat >"$CUPS_DIR/etc/cupsd.conf" <<CONF
LogLevel info
Listen $CUPS_DIR/run/cups.sock
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  JobPrivateAccess all
  JobPrivateValues none
  SubscriptionPrivateAccess all
  SubscriptionPrivateValues none
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
CONF
  cat >"$CUPS_DIR/etc/cups-files.conf" <<CONF
ServerRoot $CUPS_DIR/etc
ServerBin $CUPS_DIR/lib
RequestRoot $CUPS_DIR/spool
TempDir $CUPS_DIR/spool/tmp
CacheDir $CUPS_DIR/cache
StateDir $CUPS_DIR/run
ErrorLog $CUPS_DIR/log/error_log
AccessLog $CUPS_DIR/log/access_log
PageLog $CUPS_DIR/log/page_log
SystemGroup root
CONF
  export CUPS_SERVER="$CUPS_DIR/run/cups.sock"
  cupsd -f -c "$CUPS_DIR/etc/cupsd.conf" -s "$CUPS_DIR/etc/cups-files.conf" &
  CUPS_PID=$!
  local tries=50
  until lpstat -r 2>/dev/null | grep -q "is running"; do
    if ((tries-- == 0)) || ! kill -0 "$CUPS_PID" 2>/dev/null; then
      cups_log "the private spooler did not start"
      cat "$CUPS_DIR/log/error_log" >&2 2>/dev/null
      exit 1
    fi
    sleep 0.1
  done
}

# A raw queue that captures its jobs, made the default destination.
cups_add_queue() {
  # Newer CUPS warns that raw queues are deprecated; they still work in 2.4.
  lpadmin -p "$1" -E -v "capture:$CUPS_DIR/out/$1.prn" -m raw 2>/dev/null ||
    lpadmin -p "$1" -E -v "capture:$CUPS_DIR/out/$1.prn" || {
    cups_log "lpadmin could not add the queue $1"
    exit 1
  }
  lpadmin -d "$1" || exit 1
  CUPS_OUTPUT="$CUPS_DIR/out/$1.prn"
}

cups_output() { echo "$CUPS_OUTPUT"; }

# Fails the test, showing both byte streams, unless the printed bytes equal
# the expected file (which is removed either way).
cups_assert_output() {
  local expected=$1 what=$2
  if ! cmp -s "$expected" "$CUPS_OUTPUT"; then
    echo "---- expected ----" >&2
    od -c "$expected" >&2
    echo "---- printed ----" >&2
    od -c "$CUPS_OUTPUT" >&2
    rm -f "$expected"
    e2e_fail "the printed bytes differ from $what"
  fi
  rm -f "$expected"
}

# Waits until every job has left the queue (jobs printed or failed).
cups_wait_idle() {
  local tries=${1:-100}
  while ((tries-- > 0)); do
    [[ -z $(lpstat -o 2>/dev/null) ]] && return 0
    sleep 0.1
  done
  return 1
}

cups_stop() {
  if [[ -n $CUPS_PID ]]; then
    kill "$CUPS_PID" 2>/dev/null
    wait "$CUPS_PID" 2>/dev/null
    CUPS_PID=""
  fi
}

cups_cleanup() {
  cups_stop
  if [[ -n $CUPS_DIR && -d $CUPS_DIR ]]; then rm -rf "$CUPS_DIR"; fi
  CUPS_DIR=""
}

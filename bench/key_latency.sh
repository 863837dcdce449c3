#!/usr/bin/env bash
# A key's tone measured from outside: the trainer runs in a tmux pane on a
# private sound server (SOUND_STACK as in pulse_server.sh), goes to Type and
# listen -> Individual, and single letters are sent into the pane with
# `tmux send-keys` at random intervals; `audio_driver watch` logs each
# tone's first sample at the sink's monitor. Then the same pacing into
# `key_stamp`, which logs when each byte reaches a program: tmux's own
# delivery (TMUX_ALONE=0 leaves that out). With BUSY=1 two busy loops run
# meanwhile.
#   bench/key_latency.sh BUILD_DIR [PRESSES]
# Reported (ms, p50/p99/max): send -> first sample at the monitor, the
# trainer's read of the key (its MORSE_TRACE_KEYS trace) -> first sample,
# send -> the trainer's read, and send -> read by key_stamp.
set -uo pipefail

build=$(realpath "${1:?usage: key_latency.sh BUILD_DIR [PRESSES]}")
presses=${2:-100}
src=$(cd "$(dirname "$0")/.." && pwd)
driver=$build/bench/audio_driver
stamp=$build/bench/key_stamp
trainer=$build/morse-trainer
for tool in "$driver" "$stamp" "$trainer"; do
  [[ -x $tool ]] || {
    echo "$tool is not built" >&2
    exit 1
  }
done

source "$src/bench/pulse_server.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/key-latency.XXXXXX")
base_socket="key-latency-$$"
socket=$base_socket
watch_pid=""
tmx() { tmux -L "$socket" -f "$work/tmux.conf" "$@"; }
cleanup() {
  busy_stop
  [[ -n $watch_pid ]] && kill "$watch_pid" 2>/dev/null && wait "$watch_pid" 2>/dev/null
  tmux -L "$base_socket" kill-server 2>/dev/null
  tmux -L "$base_socket-alone" kill-server 2>/dev/null
  pulse_stop
  [[ -n ${KEEP_KEY_LATENCY:-} ]] || rm -rf "$work"
}
trap cleanup EXIT
cat >"$work/tmux.conf" <<'CONF'
set -g default-terminal tmux-256color
set -g status off
set -sg escape-time 0
CONF

wait_for() {
  local i
  for ((i = 0; i < 150; i++)); do
    if tmx capture-pane -p -t 0 | grep -qF -- "$1"; then return 0; fi
    sleep 0.1
  done
  echo "\"$1\" did not appear:" >&2
  tmx capture-pane -p -t 0 >&2
  exit 1
}

# CLOCK_MONOTONIC less CLOCK_REALTIME: bash stamps sends with the latter
# ($EPOCHREALTIME, no process started), the programs log the former.
clock_offset() { "$stamp" --offset; }

# PRESSES letters into the pane at random intervals of 0.5-2 s, each send's
# time (realtime seconds) appended to FILE.
send_letters() {
  local file=$1 letters=ETIANM i
  : >"$file"
  for ((i = 0; i < presses; i++)); do
    local ms=$((500 + RANDOM % 1501))
    sleep "$(printf '%d.%03d' $((ms / 1000)) $((ms % 1000)))"
    local letter=${letters:$((RANDOM % ${#letters})):1}
    echo "$EPOCHREALTIME" >>"$file"
    tmx send-keys -t 0 -l -- "$letter"
  done
  sleep 1
}

# p50 p99 max of a column of milliseconds.
summary() {
  sort -n | awk '{v[NR] = $1} END {
    if (NR == 0) { print "none"; exit }
    p50 = v[int(0.5 * (NR - 1) + 0.5) + 1]; p99 = v[int(0.99 * (NR - 1) + 0.5) + 1]
    over = 0; for (i = 1; i <= NR; i++) if (v[i] > 100) over++
    printf "n %d, p50 %.1f ms, p99 %.1f ms, max %.1f ms, %d over 100 ms\n", NR, p50, p99, v[NR], over }'
}

# For each send (realtime, shifted by OFFSET onto the monotonic clock), the
# first time in EVENTS (monotonic, first column) at or after it and before
# the next send, in ms after the send; a send with none is counted.
after_sends() {
  awk -v offset="$1" 'FNR == NR {s[++n] = $1 + offset; next} {e[++m] = $1}
    END {
      j = 1; missed = 0
      for (i = 1; i <= n; i++) {
        while (j <= m && e[j] < s[i]) j++
        if (j <= m && (i == n || e[j] < s[i + 1])) printf "%.3f\n", 1000 * (e[j] - s[i]); else missed++
      }
      if (missed > 0) printf "%d sends had nothing after them\n", missed > "/dev/stderr"
    }' "$2" "$3"
}

# Read -> onset: for each key read, the first onset after it and before the
# next read.
after_reads() {
  awk 'FNR == NR {r[++n] = $1; next} {e[++m] = $1}
    END {
      j = 1
      for (i = 1; i <= n; i++) {
        while (j <= m && e[j] < r[i]) j++
        if (j <= m && (i == n || e[j] < r[i + 1])) printf "%.3f\n", 1000 * (e[j] - r[i])
      }
    }' "$1" "$2"
}

pulse_start "$work/server" || exit 1
offset=$(clock_offset)
echo "== ${SOUND_STACK:-pulse}, ${BUSY:+two busy loops, }$presses presses; load: $(cut -d' ' -f1-3 /proc/loadavg)"

# The trainer.
mkdir -p "$work/practice"
cp -r "$src/data/." "$work/practice/"
"$driver" watch --monitor test.monitor --out "$work/onsets.txt" >"$work/watch.log" 2>&1 &
watch_pid=$!
tmx new-session -d -x 80 -y 25 -c "$work/practice" \
  "env TERM=tmux-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 PULSE_SERVER=$PULSE_SERVER \
MORSE_TRACE_KEYS=$work/reads.txt $(printf '%q' "$trainer"); exec sleep 100000"
wait_for "A N Y _ K E Y"  # the title screen: each character two cells wide
tmx send-keys -t 0 Space
wait_for "Hi-Lighted letter"
tmx send-keys -t 0 -l pt
wait_for "Do you want to make any changes?"
tmx send-keys -t 0 -l n
wait_for "<I>ndividually"
tmx send-keys -t 0 -l i
wait_for "Type in a letter or punctuation mark"
sleep 1
# Only the letters sent from here on count.
reads_from=$(wc -l <"$work/reads.txt")
[[ -n ${BUSY:-} ]] && busy_start
send_letters "$work/sends.txt"
busy_stop
tail -n +$((reads_from + 1)) "$work/reads.txt" >"$work/letter-reads.txt"
echo "trainer: send -> first sample at the monitor: $(after_sends "$offset" "$work/sends.txt" "$work/onsets.txt" | summary)"
echo "trainer: its read of the key -> first sample: $(after_reads "$work/letter-reads.txt" "$work/onsets.txt" | summary)"
echo "trainer: send -> its read of the key:         $(after_sends "$offset" "$work/sends.txt" "$work/letter-reads.txt" | summary)"
tmx kill-server 2>/dev/null
socket="$base_socket-alone"  # a fresh server, not one still going away

# tmux alone: the same pacing into key_stamp.
if [[ ${TMUX_ALONE:-1} == 1 ]]; then
tmx new-session -d -x 80 -y 25 "$(printf '%q' "$stamp") $work/stamps.txt; exec sleep 100000"
wait_for "key_stamp: ready"
[[ -n ${BUSY:-} ]] && busy_start
send_letters "$work/stamp-sends.txt"
busy_stop
echo "tmux alone: send -> read by key_stamp:        $(after_sends "$offset" "$work/stamp-sends.txt" "$work/stamps.txt" | summary)"
fi
echo "clock offset drift over the run: $(awk -v a="$offset" -v b="$(clock_offset)" 'BEGIN {printf "%.3f ms", 1000 * (b - a)}')"
echo "load after: $(cut -d' ' -f1-3 /proc/loadavg)"

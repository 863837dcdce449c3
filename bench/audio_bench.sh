#!/usr/bin/env bash
# Audio benchmarks through a private PulseAudio server at normal priority
# (see README.md):
#   bench/audio_bench.sh BUILD_DIR [MINUTES] [BUSY_RUNS] [PRESSES]
# A quiet run of MINUTES (default 3, fractions allowed) at 40 and at 5 wpm,
# continuous; then, with two busy loops keeping both cores loaded, BUSY_RUNS
# (default 3) runs of each. The driver records the sink's monitor itself and
# counts its own recorder overruns apart from the device's underruns; every
# recording is checked edge by edge against the exact request times (a tone
# in a stretch the recorder lost is reported, not failed), and every screen
# step against its tone's end as recorded. Key -> first sample over PRESSES
# (default 200) presses 0.3-2 s apart with both cores busy (half as many
# quiet); CPU at a prompt over 60 s.
#
# All of it on each sound server in SOUND_STACKS (default "pulse
# pulse-rewinds pipewire", see pulse_server.sh), the monitor recorded in
# pieces of RECORD_MS (default "10 2000": as a call or recording program
# asks, and as parecord does) in turn.
set -uo pipefail
build=$(realpath "$1")
minutes=${2:-3}
seconds=$(awk -v m="$minutes" 'BEGIN { printf "%g", m * 60 }')
busy_runs=${3:-3}
presses=${4:-200}
here=$(dirname "$(realpath "$0")")
driver=$build/bench/audio_driver
analyse=$build/bench/audio_analyse
source "$here/pulse_server.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/morse-audio-bench.XXXXXX")
cleanup() {
  busy_stop
  pulse_stop
  rm -rf "$work"
}
trap cleanup EXIT
# A PulseAudio server at normal priority, as a desktop server without
# real-time rights would run.
PULSE_PRIORITY_ARGS="--high-priority=no --realtime=no"
export PULSE_PRIORITY_ARGS
read -r -a pieces <<<"${RECORD_MS:-10 2000}"

run() {
  local name=$1 piece=${pieces[$((run_count++ % ${#pieces[@]}))]}
  shift
  echo "=== $stack $name, recorder pieces of $piece ms: audio_driver send $*  (load: $(cut -d' ' -f1-3 /proc/loadavg))"
  "$driver" send --freq 750 --events "$work/$name.txt" --record "$work/$name.raw" \
    --record-fragment-ms "$piece" --trace "$work/$name.trace" "$@" 2>&1 | grep -v "device is"
  "$analyse" "$work/$name.raw" "$work/$name.txt" --trace "$work/$name.trace" |
    grep -E "recording|recorder|excused|edge positions|screen step|play time|PASS|FAIL"
  rm -f "$work/$name.raw"
}

latency() {
  echo "=== $stack latency, $1 (load: $(cut -d' ' -f1-3 /proc/loadavg))"
  "$driver" latency --trials "$presses" --rest 0.3 --rest-max 2 2>/dev/null
}

for stack in ${SOUND_STACKS:-pulse pulse-rewinds pipewire}; do
  run_count=0
  SOUND_STACK=$stack pulse_start "$work/$stack" || exit 1
  run "quiet-40wpm" --wpm 40 --seconds "$seconds"
  run "quiet-5wpm" --wpm 5 --seconds "$seconds"
  presses=$((presses / 2)) latency quiet
  echo "=== $stack CPU at a prompt (load: $(cut -d' ' -f1-3 /proc/loadavg))"
  "$driver" idle --seconds 60 2>/dev/null

  busy_start
  for ((i = 1; i <= busy_runs; i++)); do
    run "busy-40wpm-$i" --wpm 40 --seconds "$seconds"
    run "busy-5wpm-$i" --wpm 5 --seconds "$seconds"
  done
  latency "both cores busy"
  busy_stop
  pulse_stop
done

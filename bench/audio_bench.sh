#!/usr/bin/env bash
# Audio benchmarks through a private PulseAudio server (see README.md):
#   bench/audio_bench.sh BUILD_DIR [GAP_MINUTES] [LOADED_GAP_MINUTES]
# Prints timing per element class at 5, 20 and 40 wpm and at a speed whose
# dit is no whole number of samples, the long no-dropout runs at 40 wpm (idle
# machine, then both cores loaded by busy loops), latency and CPU use.
set -uo pipefail
build=$(realpath "$1")
gap_minutes=${2:-10}
# (TIMING_SECONDS_5WPM=1 still sends one whole copy at 5 wpm.)
loaded_minutes=${3:-$gap_minutes}
here=$(dirname "$(realpath "$0")")
driver=$build/bench/audio_driver
analyse=$build/bench/audio_analyse
source "$here/pulse_server.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/morse-audio-bench.XXXXXX")
busy=()
cleanup() {
  local pid
  for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null; done
  pulse_stop
  rm -rf "$work"
}
trap cleanup EXIT
pulse_start "$work" || exit 1

run() {
  local name=$1
  shift
  echo "=== $name: audio_driver send $*"
  pulse_record "$work/$name.raw"
  "$driver" send --freq 750 --events "$work/$name.txt" "$@" 2>&1 | grep -v "device is"
  pulse_stop_record
  "$analyse" "$work/$name.raw" "$work/$name.txt"
  rm -f "$work/$name.raw"
}

# Each runs the whole sample text once or more (5 wpm: 218 s, 20 wpm: 55 s,
# 40 wpm: 27 s per copy).
run timing-5wpm --wpm 5 --seconds ${TIMING_SECONDS_5WPM:-100}
run timing-20wpm --wpm 20 --seconds 50
run timing-40wpm --wpm 40 --seconds 50
run timing-13wpm-cal200 --wpm 13 --calibration 200 --seconds 50

echo "=== latency"
"$driver" latency --trials 40 --rest 0.3 2>/dev/null
"$driver" latency --trials 10 --rest 2.5 2>/dev/null
echo "=== idle CPU"
"$driver" idle --seconds 20 2>/dev/null

run "gaps-40wpm-${gap_minutes}min" --wpm 40 --seconds $((gap_minutes * 60))
for core in 1 2; do
  bash -c 'while :; do :; done' &
  busy+=($!)
done
run "gaps-40wpm-${loaded_minutes}min-cores-busy" --wpm 40 --seconds $((loaded_minutes * 60))

#!/usr/bin/env bash
# Live sending under band conditions through a private PulseAudio server at
# normal priority, with two busy loops keeping both cores loaded: the
# driver's continuous send with every band condition on (audio_driver send
# --air 1: air::Air, the bed written between the tones all along) against
# the same send without them. Prints each run's CPU (share of one core), the engine's
# longest writer cycle and the device's underflows (with the bed playing
# only one, at its very end, is expected).
#   bench/air_bench.sh BUILD_DIR [SECONDS] [WPM]   (defaults: 60, 20)
set -uo pipefail
build=$(realpath "${1:-build/release}")
seconds=${2:-60}
wpm=${3:-20}
here=$(dirname "$(realpath "$0")")
driver=$build/bench/audio_driver
source "$here/pulse_server.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/air-bench.XXXXXX")
cleanup() {
  busy_stop
  pulse_stop
  rm -rf "$work"
}
trap cleanup EXIT
PULSE_PRIORITY_ARGS="--high-priority=no --realtime=no"
export PULSE_PRIORITY_ARGS
pulse_start "$work" || exit 1
busy_start
for air in 1 0; do
  echo "=== send at $wpm wpm for $seconds s, band conditions $([ "$air" = 1 ] && echo on || echo off)," \
    "both cores busy (load: $(cut -d' ' -f1-3 /proc/loadavg))"
  "$driver" send --wpm "$wpm" --freq 750 --seconds "$seconds" --air "$air" 2>&1 |
    grep -E "fresh starts|CPU while|nominal"
done

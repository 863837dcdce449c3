#!/usr/bin/env bash
# The real audio path: Morse sent through OpenAudio() into a private
# PulseAudio server's null sink, recorded from its monitor and measured.
# Every tone edge must lie within 2 samples of the exact request list (after
# aligning the first edge), at speeds whose dit is and is not a whole number of
# samples, also when the first tone meets a stream stopped after idling; a
# clipped first tone, a dropout or any drift fails.
# Arguments (from ctest): the morse-trainer binary and the source dir. The
# driver and the analyser are built beside the binary, in bench/.
#
# The sound must hold on a busy machine: two busy loops keep both cores
# loaded for the whole test, and every recording counts, with no second try.
# (CTest runs this test on its own, so it does not starve the others.)
set -uo pipefail

bin_dir=$(dirname "$(realpath "$1")")
src_dir=$(realpath "$2")
driver=$bin_dir/bench/audio_driver
analyse=$bin_dir/bench/audio_analyse

for tool in pulseaudio parec pactl; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed" >&2
    exit 77
  fi
done
for tool in "$driver" "$analyse"; do
  if [[ ! -x $tool ]]; then
    echo "FAIL: $tool is not built" >&2
    exit 1
  fi
done

source "$src_dir/bench/pulse_server.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/morse-audio-e2e.XXXXXX")
cleanup() {
  busy_stop
  pulse_stop
  [[ -n ${KEEP_AUDIO_E2E:-} ]] || rm -rf "$work"
}
trap cleanup EXIT
pulse_start "$work" || exit 1
busy_start

# One recording: name, then driver options.
attempt() {
  local name=$1
  shift
  pulse_record "$work/$name.raw"
  if ! "$driver" send --freq 750 --events "$work/$name.txt" "$@" >"$work/$name.log" 2>&1; then
    pulse_stop_record
    echo "the driver failed:"
    cat "$work/$name.log"
    return 1
  fi
  pulse_stop_record
  grep -h "fresh starts\|screen step" "$work/$name.log"
  "$analyse" "$work/$name.raw" "$work/$name.txt"
}

measure() {
  echo "== $1"
  attempt "$@"
}

text="PARIS CQ DE VE3ABC 73 ?"
failures=0
# Dits: 30 wpm 1511.5 samples, 13 wpm at calibration 200 3139.6, 40 wpm
# 1133.6 (0.43 ticks), 5 wpm 9069.1.
measure 30wpm --wpm 30 --text "$text" || failures=$((failures + 1))
measure 13wpm-cal200 --wpm 13 --calibration 200 --text "$text" || failures=$((failures + 1))
measure 40wpm --wpm 40 --text "$text" || failures=$((failures + 1))
measure 5wpm --wpm 5 --text "PARIS E" || failures=$((failures + 1))
# The first tone after a quiet spell, when the stream has long run dry.
measure 20wpm-after-idle --wpm 20 --rest 3 --text "EISH5 T" || failures=$((failures + 1))

if ((failures > 0)); then
  echo "FAIL: $failures of the recordings were off" >&2
  exit 1
fi
echo "PASS"

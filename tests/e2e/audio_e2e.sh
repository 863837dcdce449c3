#!/usr/bin/env bash
# The real audio path: Morse sent through OpenAudio() into a private sound
# server's null sink, recorded from its monitor and measured, on each server
# as users run them: PulseAudio with rewinds off (and, asked for, with rewinds
# on, and PipeWire with its PulseAudio server). The monitor is recorded as a call or recording program
# does (10 ms pieces) and as parecord does (2 s pieces).
# Every tone edge must lie within 2 samples of the exact request list (after
# aligning the first edge), at speeds whose dit is and is not a whole number of
# samples, also when the first tone meets a stream stopped after idling or
# one a Stop has just flushed; a clipped first tone, a dropout or any drift
# fails, and so does a screen step
# (what `send` waits for before it exits) that came before its tone had been
# played.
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

# PulseAudio with rewinds off and on. PipeWire on a busy virtual machine loses
# whole graph cycles for every player, paplay as much as ours, when its own
# real-time threads wake late (bench/README.md, "PipeWire: where the cycles
# are lost"); so it is measured by hand:
#   AUDIO_E2E_STACKS="pulse pulse-rewinds pipewire"
stacks=${AUDIO_E2E_STACKS:-pulse pulse-rewinds}
tools=(pulseaudio pactl)
if [[ $stacks == *pipewire* ]]; then tools+=(pipewire wireplumber pipewire-pulse dbus-daemon); fi
for tool in "${tools[@]}"; do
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

# One recording: name, the recorder's piece in ms, then driver options.
attempt() {
  local name=$1 piece=$2
  shift 2
  # With short pieces the recording is dated finely enough to show a screen
  # (and so `send`) running ahead of the sound: the audio clock must not.
  # The dating itself is off by up to a piece or a server cycle (PipeWire's
  # pieces come about 5 ms after their samples), hence 20 ms.
  local trace=()
  if ((piece <= 10)); then trace=(--trace "$work/$name.trace"); fi
  if ! "$driver" send --freq 750 --events "$work/$name.txt" --record "$work/$name.raw" \
    --record-fragment-ms "$piece" "${trace[@]}" "$@" >"$work/$name.log" 2>&1; then
    echo "the driver failed:"
    cat "$work/$name.log"
    return 1
  fi
  grep -h "fresh starts\|recorder:\|heard after" "$work/$name.log"
  if ((piece <= 10)); then trace+=(--early-limit 20); fi
  "$analyse" "$work/$name.raw" "$work/$name.txt" "${trace[@]}"
}

measure() {
  echo "== $stack: $1 (recorder pieces of $2 ms)"
  attempt "$stack-$1" "${@:2}"
  local status=$?
  # A cycle PipeWire's own graph missed loses its samples for every stream:
  # said beside each recording, so a failure there can be told from ours.
  if [[ $stack == pipewire ]]; then echo "PipeWire's cycles ended late so far: $(pipewire_late_cycles "$work/$stack")"; fi
  return $status
}

text="PARIS CQ DE VE3ABC 73 ?"
failures=0
for stack in $stacks; do
  SOUND_STACK=$stack pulse_start "$work/$stack" || exit 1
  busy_start
  # Dits: 30 wpm 1511.5 samples, 13 wpm at calibration 200 3139.6, 40 wpm
  # 1133.6 (0.43 ticks), 5 wpm 9069.1.
  measure 30wpm 10 --wpm 30 --text "$text" || failures=$((failures + 1))
  measure 13wpm-cal200 2000 --wpm 13 --calibration 200 --text "$text" || failures=$((failures + 1))
  measure 40wpm 10 --wpm 40 --text "$text" || failures=$((failures + 1))
  # The first tone after a quiet spell, when the stream has long run dry.
  measure 20wpm-after-idle 10 --wpm 20 --rest 3 --text "EISH5 T" || failures=$((failures + 1))
  measure 20wpm-after-idle 2000 --wpm 20 --rest 3 --text "EISH5 T" || failures=$((failures + 1))
  # The first tone after a Stop flushed the stream while it played.
  measure 20wpm-after-stop 10 --wpm 20 --stop-first 1 --text "EISH5 T" || failures=$((failures + 1))
  if [[ $stack == pulse ]]; then
    measure 5wpm 10 --wpm 5 --text "PARIS E" || failures=$((failures + 1))
  fi
  busy_stop
  pulse_stop
done

if ((failures > 0)); then
  echo "FAIL: $failures of the recordings were off" >&2
  exit 1
fi
echo "PASS"

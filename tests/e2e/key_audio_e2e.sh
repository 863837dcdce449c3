#!/usr/bin/env bash
# learn's sending drill keyed by a practice oscillator heard on a sound input:
# a private PulseAudio server whose default source is its null sink's
# monitor, and the line to send rendered and played into that sink, so the
# program hears the tone as it would from a microphone. key_drill.py is the
# terminal around the program.
#
# By hand, on the other servers users run and on a loaded machine:
#   SOUND_STACK=pulse-rewinds|pipewire KEY_E2E_BUSY=1 bash key_audio_e2e.sh ...
set -uo pipefail
source "$(dirname "$0")/key_common.sh"
for tool in pulseaudio pactl paplay; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed" >&2
    exit 77
  fi
done
src_dir=$(realpath "$2")
source "$src_dir/bench/pulse_server.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/morse-key-audio-e2e.XXXXXX")
cleanup() {
  busy_stop
  pulse_stop
  rm -rf "$work"
}
trap cleanup EXIT
pulse_start "$work" || exit 1
pactl set-default-source test.monitor || exit 1
if [[ -n ${KEY_E2E_BUSY:-} ]]; then busy_start; fi
status=0
/usr/bin/python3 "$drill" "$1" "$2" audio || status=$?
# PipeWire on a busy machine can lose a graph cycle for every client; its
# log says when it did.
if [[ ${SOUND_STACK:-pulse} == pipewire ]]; then echo "PipeWire late cycles: $(pipewire_late_cycles "$work")"; fi
if ((status != 0)); then exit "$status"; fi
echo "PASS"

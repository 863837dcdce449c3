#!/usr/bin/env bash
# learn's sending drill keyed by a practice oscillator heard on a sound input:
# a private PulseAudio server whose default source is its null sink's
# monitor, and the line to send rendered and played into that sink, so the
# program hears the tone as it would from a microphone. key_drill.py is the
# terminal around the program.
set -uo pipefail
if (($# < 2)); then
  echo "usage: $0 <morse-trainer binary> <source dir>" >&2
  exit 2
fi
if ! /usr/bin/python3 -c 'import pyte' 2>/dev/null; then
  echo "SKIP: python3-pyte is not installed" >&2
  exit 77
fi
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
  pulse_stop
  rm -rf "$work"
}
trap cleanup EXIT
SOUND_STACK=pulse pulse_start "$work" || exit 1
pactl set-default-source test.monitor || exit 1
/usr/bin/python3 "$(dirname "$0")/key_drill.py" "$1" "$2" audio || exit $?
echo "PASS"

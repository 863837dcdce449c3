#!/usr/bin/env bash
# learn's sending drill keyed through an input device: a FIFO of the
# kernel's input_event records, named to the program as evdev:PATH, keys a
# line on the paddles (Left and Right Ctrl) at 20 wpm; then the device goes
# away mid-line, and the drill says so and keeps what was keyed.
# key_drill.py writes the records and is the terminal around the program.
set -uo pipefail
source "$(dirname "$0")/key_common.sh"
status=0
for case in evdev evdev-gone; do
  /usr/bin/python3 "$drill" "$1" "$2" "$case" || status=$?
  if ((status != 0)); then exit "$status"; fi
done
echo "PASS"

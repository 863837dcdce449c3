#!/usr/bin/env bash
# learn's sending drill keyed through the terminal: a pseudo-terminal that
# speaks the kitty keyboard protocol keys a line on the paddles (Left and
# Right Ctrl), then on a straight key on the space bar, at 20 wpm and sees
# it decoded, judged and kept; one closed mid-line keeps what was keyed;
# and one that does not speak it gets the words naming terminals that do and
# the other inputs. key_drill.py is the terminal around the program.
set -uo pipefail
source "$(dirname "$0")/key_common.sh"
status=0
for case in terminal terminal-straight terminal-silent terminal-closed; do
  /usr/bin/python3 "$drill" "$1" "$2" "$case" || status=$?
  if ((status != 0)); then exit "$status"; fi
done
echo "PASS"

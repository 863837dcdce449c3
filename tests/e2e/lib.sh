# Shared helpers for the end-to-end tests: the program runs in a fresh practice
# folder inside a private tmux server, 80x25, UTF-8.
#
#   source "$(dirname "$0")/lib.sh"
#   e2e_init "$@"                  # program path and source dir from ctest
#   e2e_start                      # or: e2e_start PULSE_SERVER=... (extra env)
#                                  #   e2e_start VAR=value -- --user-folder (options)
#   e2e_pass_title                 # title screen, a key, the header
#   e2e_wait_for "Files"
#   e2e_keys Enter                 # named keys: Enter Escape Up Down Left Right
#                                  #   Home End PPage NPage DC BSpace
#   e2e_type "abc"                 # literal text
#   e2e_assert_row 1 "++++ Quorvel's"
#   status=$(e2e_wait_exit)        # the program's exit code
#
# Every failure prints the screen. Cleanup (tmux server, folder) runs on exit.

set -uo pipefail

E2E_BIN=""
E2E_SRC=""
E2E_DIR=""
E2E_SOCKET=""
E2E_TIMEOUT=${E2E_TIMEOUT:-10}

e2e_init() {
  if (($# < 2)); then
    echo "usage: $0 <morse-trainer binary> <source dir>" >&2
    exit 2
  fi
  E2E_BIN=$(realpath "$1")
  E2E_SRC=$(realpath "$2")
  if ! command -v tmux >/dev/null; then
    echo "SKIP: tmux is not installed" >&2
    exit 77
  fi
  if [[ ! -x $E2E_BIN ]]; then
    echo "FAIL: no program at $E2E_BIN" >&2
    exit 1
  fi
  E2E_DIR=$(mktemp -d "${TMPDIR:-/tmp}/morse-e2e.XXXXXX")
  mkdir -p "$E2E_DIR/practice"
  cp -r "$E2E_SRC/data/." "$E2E_DIR/practice/"
  E2E_SOCKET="morse-e2e-$$-$RANDOM"
  cat >"$E2E_DIR/tmux.conf" <<'CONF'
set -g default-terminal tmux-256color
set -g status off
set -sg escape-time 0
CONF
  trap e2e_cleanup EXIT
}

# The practice folder the program runs in.
e2e_folder() { echo "$E2E_DIR/practice"; }

e2e_tmux() { tmux -L "$E2E_SOCKET" -f "$E2E_DIR/tmux.conf" "$@"; }

e2e_cleanup() {
  if [[ -n $E2E_SOCKET ]]; then
    tmux -L "$E2E_SOCKET" kill-server 2>/dev/null || true
  fi
  if [[ -n $E2E_DIR && -d $E2E_DIR ]]; then
    rm -rf "$E2E_DIR"
  fi
}

# Starts the program in the practice folder; arguments are extra VAR=value
# settings for its environment, then after "--" the program's options. A
# shell stays in the pane after the program ends and prints its exit code, so
# the terminal state left behind can be read.
E2E_EXIT_MARK="[morse-trainer exited"
e2e_start() {
  local env_args=() options=() arg
  while (($#)) && [[ $1 != -- ]]; do
    env_args+=("$(printf '%q' "$1")")
    shift
  done
  if (($#)); then shift; fi
  for arg in "$@"; do options+=("$(printf '%q' "$arg")"); done
  e2e_tmux new-session -d -x 80 -y 25 -c "$E2E_DIR/practice" \
    "env TERM=tmux-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 ${env_args[*]} $(printf '%q' "$E2E_BIN") ${options[*]}; \
echo \"$E2E_EXIT_MARK \$?]\"; exec sleep 100000" ||
    e2e_fail "tmux could not start the program"
}

# The program's process id (a child of the pane's shell), empty once it ended.
e2e_program_pid() { ps -o pid= --ppid "$(e2e_pane pane_pid)" -o comm= | awk '$2 != "sleep" {print $1}'; }

# The pane as plain text, one line per row (no trailing blanks).
e2e_screen() { e2e_tmux capture-pane -p -t 0; }
# Whether the screen shows a text. The screen is taken whole first: "grep -q"
# leaving a pipe early would fail the capture under pipefail.
e2e_screen_has() {
  local screen
  screen=$(e2e_screen)
  grep -qF -- "$1" <<<"$screen"
}
# The pane with colour escape sequences, for checks of colours.
e2e_screen_ansi() { e2e_tmux capture-pane -p -e -t 0; }
# One row of the pane, 1-based.
e2e_row() { e2e_screen | sed -n "${1}p"; }

# A tmux format value of the pane: pane_pid, alternate_on, cursor_flag, keypad_cursor_flag ...
e2e_pane() { e2e_tmux display-message -p -t 0 "#{$1}"; }

e2e_fail() {
  echo "FAIL: $*" >&2
  if [[ -n $E2E_SOCKET ]]; then
    echo "---- screen ----" >&2
    e2e_screen >&2 2>/dev/null || true
    echo "----------------" >&2
  fi
  exit 1
}

e2e_type() { e2e_tmux send-keys -t 0 -l -- "$1"; }
e2e_keys() { e2e_tmux send-keys -t 0 -- "$@"; }

# Waits until text appears on the screen (polls every 0.1 s).
e2e_wait_for() {
  local text=$1 timeout=${2:-$E2E_TIMEOUT}
  local tries=$((timeout * 10))
  while ((tries-- > 0)); do
    if e2e_screen_has "$text"; then return 0; fi
    sleep 0.1
  done
  e2e_fail "\"$text\" did not appear within ${timeout}s"
}

# The title screen has 40 columns, each shown two terminal cells wide: a
# character and a blank. This is how a text from it reads on the terminal.
e2e_wide() { sed 's/./& /g; s/ $//' <<<"$1"; }

# Waits for the title screen and leaves it with a key, as every run begins.
e2e_pass_title() {
  e2e_wait_for "$(e2e_wide "Press <ANY_KEY> to continue")"
  e2e_keys Space
  e2e_wait_for "++++ Quorvel's MORSE CODE Software Program ++++"
}

# Waits until text is gone from the screen.
e2e_wait_gone() {
  local text=$1 timeout=${2:-$E2E_TIMEOUT}
  local tries=$((timeout * 10))
  while ((tries-- > 0)); do
    if ! e2e_screen_has "$text"; then return 0; fi
    sleep 0.1
  done
  e2e_fail "\"$text\" was still shown after ${timeout}s"
}

# Waits until the program has ended and prints its exit status (128 + the
# signal number when a signal ended it).
e2e_wait_exit() {
  local timeout=${1:-$E2E_TIMEOUT}
  local tries=$((timeout * 10)) line
  while ((tries-- > 0)); do
    line=$(e2e_screen | grep -F -- "$E2E_EXIT_MARK" | tail -n 1)
    if [[ -n $line ]]; then
      line=${line##*"$E2E_EXIT_MARK "}
      echo "${line%]*}"
      return 0
    fi
    sleep 0.1
  done
  e2e_fail "the program did not end within ${timeout}s"
}

e2e_assert_screen_has() {
  e2e_screen_has "$1" || e2e_fail "screen lacks \"$1\""
}
e2e_assert_screen_lacks() {
  if e2e_screen_has "$1"; then e2e_fail "screen shows \"$1\""; fi
}
# Row n starts with (from column 1) or contains the text.
e2e_assert_row() {
  local row
  row=$(e2e_row "$1")
  [[ $row == *"$2"* ]] || e2e_fail "row $1 is \"$row\", expected it to hold \"$2\""
}
e2e_assert_eq() {
  [[ $1 == "$2" ]] || e2e_fail "${3:-value}: got \"$1\", expected \"$2\""
}

# After the program ended: the terminal is back in its normal state (main
# screen, cursor shown, cursor keys in normal mode).
e2e_assert_terminal_restored() {
  e2e_assert_eq "$(e2e_pane alternate_on)" 0 "alternate screen"
  e2e_assert_eq "$(e2e_pane cursor_flag)" 1 "cursor visible"
  e2e_assert_eq "$(e2e_pane keypad_cursor_flag)" 0 "application cursor keys"
}

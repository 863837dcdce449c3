#!/usr/bin/env bash
# Start-up, the header and menu bar, quitting through the Quit menu, and the
# terminal restored after a normal end and after SIGTERM.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# Normal run: title screen, any key, header, Quit -> Quit.
e2e_start
e2e_wait_for "$(e2e_wide "MORSE CODE PROGRAM")"
e2e_pass_title
e2e_assert_row 1 "            ++++ Quorvel's MORSE CODE Software Program ++++"
e2e_wait_for "Files"
e2e_assert_row 2 "Files"
e2e_assert_row 2 "Quit"
# Ctrl+C and Ctrl+Z are keys here, never signals that end or stop the program.
e2e_keys C-c C-z C-'\'
sleep 0.5
[[ -n $(e2e_program_pid) ]] || e2e_fail "Ctrl+C or Ctrl+Z ended the program"
e2e_assert_eq "$(ps -o state= -p "$(e2e_program_pid)" | tr -d ' ')" S "process state after Ctrl+Z"
e2e_type "q"
e2e_wait_for "Resume"
e2e_type "q"
status=$(e2e_wait_exit)
e2e_assert_eq "$status" 0 "exit code"
e2e_assert_terminal_restored
# The exit screen stays in view after the program ended.
e2e_assert_screen_has "E-mail: "
e2e_tmux kill-server

# SIGTERM while the program waits at the menu bar.
E2E_SOCKET="morse-e2e-$$-$RANDOM"
e2e_start
e2e_pass_title
pid=$(e2e_program_pid)
[[ -n $pid ]] || e2e_fail "no program process"
kill -TERM "$pid"
status=$(e2e_wait_exit)
e2e_assert_eq "$status" 143 "exit code after SIGTERM"
e2e_assert_terminal_restored
if kill -0 "$pid" 2>/dev/null; then e2e_fail "process $pid still runs after SIGTERM"; fi
e2e_tmux kill-server

# SIGHUP (the terminal window closed) on the title screen.
E2E_SOCKET="morse-e2e-$$-$RANDOM"
e2e_start
e2e_wait_for "$(e2e_wide "Press <ANY_KEY> to continue")"
pid=$(e2e_program_pid)
kill -HUP "$pid"
status=$(e2e_wait_exit)
e2e_assert_eq "$status" 129 "exit code after SIGHUP"
e2e_assert_terminal_restored

echo "PASS"

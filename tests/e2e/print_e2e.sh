#!/usr/bin/env bash
# Printing a test report through a real CUPS spooler: the examiner reviews a
# saved result file and prints it; the job's bytes must be the report exactly,
# control codes included. With the spooler gone the program says so, asks
# about the printer fault and prints nothing.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cups_queue.sh"
e2e_init "$@"
trap 'cups_cleanup; e2e_cleanup' EXIT

cups_start
cups_add_queue e2e-raw
out=$(cups_output)

folder=$(e2e_folder)
printf '"CAND","EXAMINER","12-12-2026","10:00:00",20,65,"CQ CQ DE TEST","CQ CQ DE TEXT"\r\n' >"$folder/T1.MRR"

e2e_start "CUPS_SERVER=$CUPS_SERVER"
e2e_pass_title

# Register the examiner named in the result file.
e2e_type "e"
e2e_wait_for "Examiner"
e2e_type "n"
e2e_wait_for "Your (Examiner's) name:"
e2e_type "EXAMINER"
e2e_keys Enter
e2e_wait_for "Your Password:"
e2e_type "pw123"
e2e_keys Enter
e2e_wait_for "Confirm your Password:"
e2e_type "pw123"
e2e_keys Enter
e2e_wait_gone "Confirm your Password:"

# Files -> Exam Files, the result file, the examiner's password.
e2e_type "f"
e2e_wait_for "Exam Files"
e2e_type "e"
e2e_wait_for "EXAM FILE SERVICE"
e2e_wait_for "T1"
e2e_keys Enter
e2e_wait_for "Enter your password:"
e2e_type "pw123"
e2e_keys Enter
e2e_wait_for "Test by: CAND"
e2e_assert_row 7 "Total Time (mm:ss): 1: 5"
video=$(e2e_row 7 | sed -n 's/.*Video: \(...\).*/\1/p')

# Print.
e2e_type "p"
e2e_wait_for "Printer on line and paper in?  <Y>_<N>?"
e2e_type "y"
e2e_wait_for "Printing . . .Done"
cups_wait_idle || e2e_fail "the print job did not leave the queue"
[[ -f $out ]] || e2e_fail "nothing was printed"

blanks36=$(printf '%36s' '')
expected=$(mktemp)
{
  printf ' \016         QUORVEL SOFTWARE\024\r\n'
  printf '\n\r\n'
  printf '                ++++ TEST/EXAMINATION ON MORSE CODE PROGRAM ++++\r\n'
  printf '\n\r\n'
  printf ' Test by: CAND%s Date: 12-12-2026 Time: 10:00\r\n' "$blanks36"
  printf ' File: T1.MRR         W.P.M: 20      Total Time (mm:ss): 1: 5      Video: %s\r\n' "$video"
  printf '\r\n'
  printf '      \033GThis was the test:-\033H\r\n'
  printf '   CQ CQ DE TEST\r\n'
  printf '\r\n'
  printf '      \033GThese were the answers:-\033H\r\n'
  printf '   CQ CQ DE TEXT\r\n'
  printf '\r\n'
  printf '\033G      SUMMARY of RESULTS :-\033H\r\n'
  printf '   Score:  92.3%%\r\n'
  printf '   Errors: 1 out of 13 symbols.\r\n'
  printf '\014\r\n'
} >"$expected"
cups_assert_output "$expected" "the report"
printed_size=$(stat -c %s "$out")
e2e_keys Space
e2e_wait_gone "Printing . . ."

# The spooler is gone: a printer fault, asked about with the reason on the
# message row, and nothing printed.
cups_stop
e2e_type "p"
e2e_wait_for "Printer on line and paper in?  <Y>_<N>?"
e2e_type "y"
e2e_wait_for "Printer error! Is it corrected?  <Y>_<N>?"
e2e_wait_for "No print scheduler: CUPS is not running or cannot be reached"
e2e_type "n"
e2e_wait_gone "Printer error!"
e2e_assert_screen_lacks "Printing . . ."
e2e_assert_eq "$(stat -c %s "$out")" "$printed_size" "printer output size after the fault"

# Leave the review, open the system again and quit.
e2e_keys Escape
e2e_wait_for "OPEN the system again?"
e2e_type "y"
e2e_wait_gone "OPEN the system again?"
e2e_type "q"
e2e_wait_for "Resume"
e2e_type "q"
status=$(e2e_wait_exit)
e2e_assert_eq "$status" 0 "exit code"

echo "PASS"

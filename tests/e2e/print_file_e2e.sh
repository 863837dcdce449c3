#!/usr/bin/env bash
# Printing a practice file through a real CUPS spooler: Files -> Print, the
# printer question, and the job's bytes are the heading block, the file's
# lines with their margin and the form feed, control codes included.
source "$(dirname "$0")/lib.sh"
source "$(dirname "$0")/cups_queue.sh"
e2e_init "$@"
trap 'cups_cleanup; e2e_cleanup' EXIT

cups_start
cups_add_queue e2e-raw
out=$(cups_output)

folder=$(e2e_folder)
rm -f "$folder"/*.MOR
printf 'CQ CQ DE QQ0QQQ\r\nHELLO, WORLD\r\n[AR] 73\r\n' >"$folder/LESSON1.MOR"

e2e_start "CUPS_SERVER=$CUPS_SERVER"
e2e_pass_title

# Files -> Print, choose the only file.
e2e_type "f"
e2e_wait_for "Exam Files"
e2e_type "p"
e2e_wait_for "FILE PRINT SERVICE"
e2e_wait_for "LESSON1"
e2e_keys Enter
e2e_wait_for "Printer on line and paper in?  <Y>_<N>?"
e2e_type "y"
e2e_wait_for "Printing . . .Done"
cups_wait_idle || e2e_fail "the print job did not leave the queue"
[[ -f $out ]] || e2e_fail "nothing was printed"

expected=$(mktemp)
{
  printf ' \016         QUORVEL SOFTWARE\024\r\n'
  printf '\n\r\n'
  printf '                ++++ TEST/EXAMINATION ON MORSE CODE PROGRAM ++++\r\n'
  printf '\n\r\n'
  printf '      File:- \033GLESSON1.MOR\033H\r\n'
  printf '\n\r\n'
  printf '   CQ CQ DE QQ0QQQ\r\n'
  printf '   HELLO, WORLD\r\n'
  printf '   [AR] 73\r\n'
  printf '\014\r\n'
} >"$expected"
cups_assert_output "$expected" "the practice-file printout"

e2e_keys Space
e2e_wait_gone "FILE PRINT SERVICE"
e2e_type "q"
e2e_wait_for "Resume"
e2e_type "q"
status=$(e2e_wait_exit)
e2e_assert_eq "$status" 0 "exit code"

echo "PASS"

#!/usr/bin/env bash
# A one-group random test on the silent sound back end: the answer is typed
# while the group sounds, finished, edited and saved; the results screen
# shows it and the result file holds the completed record.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# No audio server and no ALSA card: the program paces itself silently.
e2e_start PULSE_SERVER=unix:/nonexistent/morse-e2e.sock ALSA_CARD=MorseE2eNoCard
e2e_pass_title
e2e_wait_for "Tests"

# Tests -> Random; no setting changes; the candidate's name.
e2e_type "t"
e2e_wait_for "Long Blocks"
e2e_type "r"
e2e_wait_for "RANDOM GROUP CODE TEST"
e2e_wait_for "WPM =  30"
e2e_type "n"
e2e_wait_for "Candidate's Name:"
e2e_type "Ada"
e2e_keys Enter

# One group of letters.
e2e_wait_for "<A>, <O>, <N> or <I>?"
e2e_type "o"
e2e_wait_for "How many groups/words"
e2e_type "1"
e2e_keys Enter

# Auto Speed: 1 word at 30 wpm; no adjustment. Then the two confirmations.
e2e_wait_for "AUTO SPEED"
e2e_wait_for "  1.0 at 30 wpm require :    2.0"
e2e_type "n"
e2e_wait_for "Twice"
e2e_keys Enter
e2e_wait_for "Once more . . ."
e2e_keys Enter

# Typing while the group sounds; the rest after it, in the finish step.
e2e_wait_gone "Once more . . ."
e2e_type "abc"
e2e_wait_for "Finish your typing, then <ENTER>"
e2e_type "de"
e2e_keys Enter

# The editor holds ABCDE: insert Q before A, delete A, then leave and save.
e2e_wait_for "Line #"
e2e_assert_screen_has "ABCDE"
e2e_type "q"
e2e_keys DC
e2e_wait_for "QBCDE"
e2e_keys Escape
e2e_wait_for "Finished Editing?"
e2e_keys Escape
e2e_wait_for "Save test as:"
e2e_type "e2etest"
e2e_keys Enter

# The results screen, read from the completed file.
e2e_wait_for "Test by: Ada"
e2e_assert_screen_has "QBCDE"
e2e_keys Escape
e2e_wait_gone "Test by: Ada"

# The result file: eight fields, completed by the test pass.
file="$(e2e_folder)/E2ETEST.MRR"
[[ -f $file ]] || e2e_fail "no result file E2ETEST.MRR"
record=$(tr -d '\r\n' <"$file")
pattern='^"Ada","Unknown","[0-9]{2}-[0-9]{2}-[0-9]{4}","[0-9]{2}:[0-9]{2}:[0-9]{2}",30,([0-9.E+-]+),"([A-Z]{5}) ","QBCDE"$'
[[ $record =~ $pattern ]] || e2e_fail "result record is $record"
seconds=${BASH_REMATCH[1]}
# One group of five letters at 30 wpm sounds for about one to three seconds.
awk -v s="$seconds" 'BEGIN { exit !(s > 0.3 && s < 10) }' || e2e_fail "total time $seconds"

# Back at the menu: quit.
e2e_wait_for "Tests"
e2e_type "q"
e2e_wait_for "Resume"
e2e_type "q"
status=$(e2e_wait_exit)
e2e_assert_eq "$status" 0 "exit code"

echo "PASS"

#!/usr/bin/env bash
# The menu bar in a real terminal: every pull-down list, the arrow keys, the
# four pages of Help -> General, Quit -> Resume and Quit -> Quit.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# The first line of a help section, as the screen shows it (its first four
# characters hidden).
section_heading() {
  awk -v marker="+++++$1" '
    { sub(/\r$/, "") }
    found { gsub(/"/, ""); print substr($0, 5); exit }
    $0 == marker { found = 1 }' "$E2E_SRC/data/MORSECOM.TXT"
}

e2e_start
e2e_pass_title
e2e_wait_for "Use <UP/DOWN>, <LEFT/RIGHT> or Hi-Lighted letter, then <ENTER>"

# Each list opens under its title by its hot letter and closes with Escape,
# leaving the screen below the bar blank again.
declare -A first_entry=([f]="List" [p]="Groups" [t]="Random" [e]="New Password"
  [s]="W.P.M." [h]="General and Getting Started" [q]="Quit")
declare -A last_entry=([f]="Listen" [p]="Plain language" [t]="R. A. Canada" [e]="Open system"
  [s]="Calibrate Speed" [h]="QSO's and Plain Language" [q]="Resume")
for key in f p t e s h q; do
  e2e_type "$key"
  e2e_wait_for "${last_entry[$key]}"
  e2e_assert_row 4 "${first_entry[$key]}"
  e2e_keys Escape
  e2e_wait_gone "${last_entry[$key]}"
done

# Arrows: Right on the bar moves the highlight, Down opens the list, Right in
# an open list opens the next one, Left wraps from Files to Quit, Left in an
# open list opens the one before.
e2e_keys Home Right Down
e2e_wait_for "Plain language"
e2e_keys Right
e2e_wait_for "R. A. Canada"
e2e_assert_screen_lacks "Plain language"
e2e_keys Escape
e2e_wait_gone "R. A. Canada"
e2e_keys Home Left Left Left Down
e2e_wait_for "Calibrate Speed"
e2e_keys Left
e2e_wait_for "Open system"
e2e_assert_screen_lacks "Calibrate Speed"
e2e_keys Escape
e2e_wait_gone "Open system"
e2e_keys Left Enter
e2e_wait_for "Resume"
e2e_keys Escape
e2e_wait_gone "Resume"

# Help -> General: four pages, the first three announce more.
e2e_type "hg"
e2e_wait_for "+++++ Help - General - Getting Started +++++"
for section in 18 19 20; do
  e2e_wait_for "$(section_heading "$section")"
  e2e_assert_row 25 "More to come. Press <ANY KEY> to continue . . ."
  e2e_keys Space
  e2e_wait_gone "$(section_heading "$section")"
done
e2e_wait_for "$(section_heading 4)"
e2e_assert_row 25 "Press <ANY KEY> to continue . . ."
e2e_assert_screen_lacks "More to come"
e2e_keys Space
e2e_wait_gone "+++++ Help - General - Getting Started +++++"
e2e_wait_for "Use <UP/DOWN>, <LEFT/RIGHT> or Hi-Lighted letter, then <ENTER>"

# Quit -> Resume brings the bar back; Quit -> Quit ends with the exit screen.
e2e_type "q"
e2e_wait_for "Resume"
e2e_type "r"
e2e_wait_gone "Resume"
e2e_wait_for "Use <UP/DOWN>, <LEFT/RIGHT> or Hi-Lighted letter, then <ENTER>"
[[ -n $(e2e_program_pid) ]] || e2e_fail "Quit -> Resume ended the program"
e2e_keys Enter
e2e_wait_for "Resume"
e2e_keys Enter
status=$(e2e_wait_exit)
e2e_assert_eq "$status" 0 "exit code"
e2e_assert_screen_has "Quorvel Software, 12 Harbour Road, Port Elm"
e2e_assert_screen_has "E-mail: qq0qqq@example.org"
e2e_assert_terminal_restored

echo "PASS"

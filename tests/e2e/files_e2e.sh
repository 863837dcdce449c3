#!/usr/bin/env bash
# Practice files in a real terminal: type a new one, view it, delete it.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

folder=$(e2e_folder)
e2e_start
e2e_pass_title
e2e_wait_for "Use <UP/DOWN>, <LEFT/RIGHT> or Hi-Lighted letter, then <ENTER>"

# Files -> Type new (its hot letter is also Edit's, which takes it): two
# lines, then Esc twice and a name.
e2e_type "f"
e2e_wait_for "Type new"
e2e_keys Down Enter
e2e_wait_for "+++++ FILE TYPING SERVICE +++++"
e2e_wait_for "Type in your text."
e2e_type "cq de e2e"
e2e_keys Enter
e2e_type "test"
e2e_keys Escape
e2e_wait_for "Press <ESC> again if you have really finished"
e2e_keys Escape
e2e_wait_for "Save file as:"
e2e_type "e2etest"
e2e_keys Enter
e2e_wait_for "Use <UP/DOWN>, <LEFT/RIGHT> or Hi-Lighted letter, then <ENTER>"
[[ -f $folder/E2ETEST.MOR ]] || e2e_fail "E2ETEST.MOR was not written"
e2e_assert_eq "$(od -An -c "$folder/E2ETEST.MOR" | tr -s ' ' | tr -d '\n')" \
  " C Q D E E 2 E \r T E S T \r \n" "E2ETEST.MOR bytes"

# Files -> View contents: the new file is listed with the samples.
e2e_type "fv"
e2e_wait_for "+++++ FILE VIEW SERVICE +++++"
e2e_wait_for "E2ETEST"
e2e_assert_screen_has "QSO1"
e2e_type "t"
e2e_wait_for "Type File Name (Max 8 Alphanumerics) :-"
e2e_type "e2etest"
e2e_keys Enter
e2e_wait_for "contains the text above"
e2e_assert_row 9 "    CQ DE E2E"
e2e_assert_row 10 "    TEST"
e2e_assert_row 22 "E2ETEST.MOR"
e2e_keys Escape
e2e_wait_for "Use <UP/DOWN>, <LEFT/RIGHT> or Hi-Lighted letter, then <ENTER>"

# Files -> Delete: chosen with the arrows, confirmed with Y.
e2e_type "fd"
e2e_wait_for "+++++ FILE DELETE SERVICE +++++"
e2e_wait_for "E2ETEST"
e2e_type "t"
e2e_wait_for "Type File Name (Max 8 Alphanumerics) :-"
e2e_type "e2etest"
e2e_keys Enter
e2e_wait_for "Are you sure you want to delete E2ETEST.MOR <Y>_<N>?"
e2e_type "y"
e2e_wait_for "E2ETEST.MOR deleted."
[[ ! -e $folder/E2ETEST.MOR ]] || e2e_fail "E2ETEST.MOR is still there"
e2e_keys Escape
e2e_wait_for "Use <UP/DOWN>, <LEFT/RIGHT> or Hi-Lighted letter, then <ENTER>"
e2e_type "qq"
status=$(e2e_wait_exit)
e2e_assert_eq "$status" 0 "exit code"

#!/usr/bin/env bash
# Files planted in the practice folder by someone else: a named pipe as the
# settings file, a symlink to an outside file as the listing and as a
# practice file, a temporary file left by a crash. The program starts,
# lists, and leaves the outside file as it was.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

folder=$(e2e_folder)
outside=$(dirname "$folder")/outside.txt
printf 'not yours\n' >"$outside"
chmod 0644 "$outside"
mkfifo "$folder/MORSE.DTA"
ln -s "$outside" "$folder/DIR.DIR"
ln -s "$outside" "$folder/SHADOW.MOR"
printf 'half' >"$folder/.morse-save-0123456789abcdef"
touch -d '2 minutes ago' "$folder/.morse-save-0123456789abcdef"

e2e_start
e2e_pass_title
e2e_wait_for "Use <UP/DOWN>, <LEFT/RIGHT> or Hi-Lighted letter, then <ENTER>"
[[ -f $folder/MORSE.DTA && ! -p $folder/MORSE.DTA ]] || e2e_fail "MORSE.DTA is not a regular file"
[[ ! -e $folder/.morse-save-0123456789abcdef ]] || e2e_fail "the crashed temporary file is still there"

# Files -> View contents lists the folder through DIR.DIR.
e2e_type "fv"
e2e_wait_for "+++++ FILE VIEW SERVICE +++++"
e2e_wait_for "QSO1"
e2e_screen_has "SHADOW" && e2e_fail "the symlink out of the folder is listed"
e2e_keys Escape
e2e_wait_for "Use <UP/DOWN>, <LEFT/RIGHT> or Hi-Lighted letter, then <ENTER>"
[[ -f $folder/DIR.DIR && ! -L $folder/DIR.DIR ]] || e2e_fail "DIR.DIR is not a regular file"
e2e_assert_eq "$(cat "$outside")" "not yours" "the outside file"
e2e_assert_eq "$(stat -c %a "$outside")" "644" "the outside file's mode"

e2e_type "qq"
status=$(e2e_wait_exit)
e2e_assert_eq "$status" 0 "exit code"

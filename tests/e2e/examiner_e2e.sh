#!/usr/bin/env bash
# Examiner menu in a real terminal: a new examiner registers, secures the
# system and opens it again. MORSE.DAT is owner-only and holds no password.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

name="Eve Examiner"
password="s3cReT9"
dat="$(e2e_folder)/MORSE.DAT"

# Examiner -> the item with hot letter $1; waits for the dialog's banner $2.
examiner_item() {
  e2e_wait_for "Use <UP/DOWN>"
  e2e_type "e"
  e2e_wait_for "Open system"
  e2e_type "$1"
  e2e_wait_for "$2"
}

enter_name() {
  e2e_wait_for "Your (Examiner's) name:"
  e2e_type "$name"
  e2e_keys Enter
}

enter_password() {
  e2e_wait_for "$1"
  e2e_type "$password"
  e2e_keys Enter
}

e2e_start PULSE_SERVER=unix:/nonexistent/morse-e2e.sock ALSA_CARD=MorseE2eNoCard
e2e_pass_title

# New Password: a name not on file is registered after the confirmation.
examiner_item n "+++++ Set Password +++++"
e2e_assert_screen_has "PASSWORDS: may be any combination of max 8 upper/lower alpha-numerics."
enter_name
enter_password "Your Password:"
e2e_wait_for "Your Password: *******"  # the stars are drawn once the typed keys are read
e2e_assert_screen_lacks "$password"
enter_password "Confirm your Password:"
e2e_wait_gone "Confirm your Password:"

[[ -f $dat ]] || e2e_fail "MORSE.DAT was not written"
e2e_assert_eq "$(stat -c %s "$dat")" 256 "MORSE.DAT size"
e2e_assert_eq "$(stat -c %a "$dat")" 600 "MORSE.DAT permissions"
if grep -qaF -- "$password" "$dat"; then e2e_fail "MORSE.DAT holds the password"; fi

# Files -> Exam Files: a result protected by this examiner. A wrong password
# is refused; the right one shows the result and secures the system until
# the closing question opens it again.
printf '"Cara","%s","01-02-2026","09:00:00",13,120,"ABCDE","ABCDF"\r\n' "$name" >"$(e2e_folder)/E2E1.MRR"
exam_file() {
  e2e_wait_for "Use <UP/DOWN>"
  e2e_type "f"
  e2e_wait_for "Exam Files"
  e2e_type "e"
  e2e_wait_for "+++++ EXAM FILE SERVICE +++++"
  e2e_wait_for "E2E1"
  e2e_keys Enter
  e2e_wait_for "File protected by: $name"
  e2e_wait_for "Enter your password:"
}
exam_file
e2e_type "wrong1"
e2e_keys Enter
e2e_wait_for "Examiner must open this File. <ESC> for Menu"
e2e_keys Escape
exam_file
e2e_type "$password"
e2e_keys Enter
e2e_wait_for "<R>esults, <P>rint"
e2e_assert_screen_has "Cara"
e2e_keys Escape
e2e_wait_for "OPEN the system again? <Y>es_<N>o?"
e2e_type "y"

# Secure system: the registered name is found and the password accepted.
examiner_item s "+++++ Secure the System +++++"
enter_name
e2e_wait_for "Name found on File."
enter_password "Your Password:"
e2e_wait_for "SECURE the system now? <Y>es_<N>o?"
e2e_type "y"

# A second Secure is refused while the system is secured.
examiner_item s "+++++ Secure the System +++++"
e2e_wait_for "System ALREADY secured: <ANY_KEY> to exit."
e2e_keys Space

# Open system with the securing password.
examiner_item o "+++++ Open the System +++++"
enter_name
e2e_wait_for "Name found on File."
enter_password "Your Password:"
e2e_wait_for "available to all users. OPEN now? <Y>es_<N>o?"
e2e_type "y"

# Now open: Open system says so.
examiner_item o "+++++ Open the System +++++"
e2e_wait_for "System NOT secured: <ANY_KEY> to exit."
e2e_keys Space

# The examiner file was only read by these dialogs.
e2e_assert_eq "$(stat -c %s "$dat")" 256 "MORSE.DAT size after securing and opening"

e2e_wait_for "Use <UP/DOWN>"
e2e_type "q"
e2e_wait_for "Resume"
e2e_type "q"
status=$(e2e_wait_exit)
e2e_assert_eq "$status" 0 "exit code"
e2e_assert_terminal_restored

echo "PASS"

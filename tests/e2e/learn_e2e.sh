#!/usr/bin/env bash
# `learn` in a real terminal: its entry screen under the trainer's menu bar,
# a short weak-character drill without sound, and the drill's answers in
# `stats --csv`.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

e2e_start -- learn --sound none --seed 7
e2e_wait_for "Use <UP/DOWN>, <LEFT/RIGHT> or Hi-Lighted letter, then <ENTER>"
e2e_assert_row 1 "++++ Quorvel's MORSE CODE Software Program ++++"
for title in Koch Drills Progress Settings Quit; do e2e_assert_row 2 "$title"; done
e2e_assert_screen_has "Your course"
e2e_assert_screen_has "1 of 46, new: M"
e2e_assert_screen_has "20 wpm, Farnsworth 10 wpm (PARIS)"

# Drills -> Weak characters: lesson 1 holds K and M; three answers, then Esc.
e2e_type "d"
e2e_wait_for "Weak characters"
e2e_type "w"
e2e_wait_for "Symbol 1: listen"
e2e_type "k"
e2e_wait_for "Symbol 2: listen"
e2e_type "m"
e2e_wait_for "Symbol 3: listen"
e2e_type "k"
e2e_wait_for "Right at once:"
e2e_wait_for "Symbol 4: listen"
e2e_keys Escape
e2e_wait_for "Your course"

# Quit -> Quit ends it with status 0 and gives the terminal back.
e2e_type "q"
e2e_wait_for "Resume"
e2e_type "q"
e2e_assert_eq "$(e2e_wait_exit)" 0 "learn's exit status"
e2e_assert_terminal_restored

cd "$(e2e_folder)" || e2e_fail "no practice folder"
csv=$("$E2E_BIN" stats --csv 2>/dev/null) || e2e_fail "stats --csv failed"
sent=$(awk -F, 'NR > 1 {n += $2} END {print n + 0}' <<<"$csv")
e2e_assert_eq "$sent" 3 "symbols the drill recorded"
grep -qE '^K,' <<<"$csv" || e2e_fail "stats --csv has no row for K: $csv"
echo "PASS"

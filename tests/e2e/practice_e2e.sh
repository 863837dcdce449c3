#!/usr/bin/env bash
# Practice -> Groups in a real terminal: family 1 sent as single symbols,
# answered wrongly and rightly, then Escape shows the score lines.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

e2e_start
e2e_pass_title
e2e_wait_for "Use <UP/DOWN>, <LEFT/RIGHT> or Hi-Lighted letter, then <ENTER>"

e2e_type "pg"
e2e_wait_for "Type the Group number(s), then <ENTER> -"
e2e_assert_screen_has "1 = EISH5-V          all dits (or nearly!)"
e2e_type "1"
e2e_wait_for "then <ENTER> - 1,"
e2e_keys Enter
e2e_wait_for "GROUP PRACTICE - ( EISH5-V )"
e2e_wait_for "Do you want to make any changes?"
e2e_type "n"
e2e_keys Enter # single symbols
e2e_wait_for "Sending in groups of single symbols. . ."
e2e_wait_for "QuickKeys to come."
e2e_keys Space

# Keys typed while a character sounds belong to that character's sending, so
# each answer waits until the character (and any buzz) is over. T is never
# in family 1; one of the family's symbols is right.
answer() {
  sleep 1.5
  e2e_type "$1"
}
answer "t"
for symbol in e i s h 5 - v; do answer "$symbol"; done
sleep 1.5
e2e_keys Escape
e2e_wait_for "were correct first time"
row21=$(e2e_row 21)
[[ $row21 =~ Out\ of\ [0-9]+\ symbols\ sent,\ [1-9][0-9]*\ were\ correct\ first\ time,\ [1-9][0-9]*\ were\ wrong\. ]] ||
  e2e_fail "score line is \"$row21\""
e2e_assert_row 22 "Score ="
# The copy display shows the symbols answered rightly.
row9=$(e2e_row 9)
[[ ${row9:9:1} =~ [EISH5V-] ]] || e2e_fail "copy display row 9 is \"$row9\""

# Escape at the next question leaves the service for the menu.
e2e_keys Escape
e2e_wait_for "Use <UP/DOWN>, <LEFT/RIGHT> or Hi-Lighted letter, then <ENTER>"
e2e_type "qq"
status=$(e2e_wait_exit)
e2e_assert_eq "$status" 0 "exit code"

# The session is in the statistics: every position answered, once, with the
# score line's right answers among them (the one Escape ended on counts
# when it had been answered wrongly first).
[[ $row21 =~ ([0-9]+)\ were\ correct\ first\ time ]]
right=${BASH_REMATCH[1]}
csv=$(cd "$(e2e_folder)" && "$E2E_BIN" stats --csv) || e2e_fail "stats --csv failed"
header=$(head -n 1 <<<"$csv")
e2e_assert_eq "$header" "symbol,sent,correct,wrong,accuracy,confused_with,median_response_ms" "stats header"
read -r sent correct wrong bad < <(tail -n +2 <<<"$csv" | awk -F, '
  { sent += $2; correct += $3; wrong += $4
    if ($1 !~ /^[EISH5V-]$/ || $5 !~ /^[01]\.[0-9][0-9][0-9]$/ || $7 !~ /^[0-9]+$/) bad++ }
  END { print sent + 0, correct + 0, wrong + 0, bad + 0 }')
e2e_assert_eq "$bad" 0 "rows of family 1 with an accuracy and a response time: $csv"
((sent >= right && sent <= right + 1)) || e2e_fail "stats count $sent positions for $right right answers: $csv"
((wrong >= 1 && correct + wrong == sent)) || e2e_fail "the first answer T is not counted wrong: $csv"

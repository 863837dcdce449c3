#!/usr/bin/env bash
# The terminal front end: keys decoded from a real terminal, the notice on a
# small terminal (after asking it to grow) and the recovery after a resize,
# the cursor kept shown with --cursor, the line-drawing look in a
# locale without UTF-8, the refusal to run without a terminal or on one that
# cannot place the cursor, and palette changes only where they can be undone.
source "$(dirname "$0")/lib.sh"
e2e_init "$@"

# Without a terminal the program says so and ends at once.
message=$(cd "$(e2e_folder)" && "$E2E_BIN" </dev/null 2>&1 >/dev/null)
status=$?
e2e_assert_eq "$status" 1 "exit code without a terminal"
[[ $message == *"needs a terminal"* ]] || e2e_fail "no clear message without a terminal: \"$message\""

# A terminal that cannot place the cursor is refused the same way.
e2e_start TERM=dumb
e2e_assert_eq "$(e2e_wait_exit)" 1 "exit code on a dumb terminal"
e2e_assert_screen_has "cannot place the cursor"
e2e_tmux kill-server
E2E_SOCKET="morse-e2e-$$-$RANDOM"

# Too small at first, then enlarged: the notice, then the title screen whole.
# Keys typed under the notice are dropped: the title is still waiting.
e2e_start
e2e_tmux resize-window -t 0 -x 60 -y 20
e2e_wait_for "Please enlarge the terminal to at least 80 x 25"
e2e_keys Down Enter
e2e_type x
sleep 0.5
e2e_tmux resize-window -t 0 -x 80 -y 25
e2e_wait_for "$(e2e_wide "Press <ANY_KEY> to continue")"
e2e_assert_screen_lacks "Please enlarge"
e2e_pass_title
e2e_assert_eq "$(e2e_pane cursor_flag)" 0 "cursor hidden on the menu bar without --cursor"

# A highlight move sends the changed cells only, not a new screen (a whole
# screen is several thousand bytes).
e2e_tmux pipe-pane -t 0 -o "cat > $(printf '%q' "$E2E_DIR/output")"
sleep 0.3
before=$(stat -c %s "$E2E_DIR/output")
e2e_keys Right
e2e_wait_for "Practice"
sleep 0.5
sent=$(($(stat -c %s "$E2E_DIR/output") - before))
((sent > 0 && sent < 1000)) || e2e_fail "a highlight move sent $sent bytes"
e2e_tmux pipe-pane -t 0
e2e_keys Left

# Cursor keys and Esc as the menu bar knows them.
e2e_keys Down
e2e_wait_for "View contents"
e2e_keys Escape
e2e_wait_gone "View contents"
e2e_keys End Down
e2e_wait_for "Resume"
e2e_keys Left
e2e_wait_for "Exams and Tests"
e2e_wait_gone "Resume"
e2e_keys Escape
e2e_wait_gone "Exams and Tests"

# Shrinking while the menu shows, and growing back, redraws it all.
e2e_tmux resize-window -t 0 -x 70 -y 25
e2e_wait_for "Please enlarge the terminal"
e2e_keys Down
sleep 0.5
e2e_tmux resize-window -t 0 -x 80 -y 25
e2e_wait_for "++++ Quorvel's MORSE CODE Software Program ++++"
e2e_assert_row 2 "Files   Practice   Tests"
e2e_assert_screen_lacks "Please enlarge"
e2e_assert_screen_lacks "View contents"
e2e_type qq
e2e_assert_eq "$(e2e_wait_exit)" 0 "exit code"
e2e_tmux kill-server

# Started a row short, as a desktop entry's terminal opens: the terminal is
# asked to grow (xterm's window-size request) before the notice shows; tmux
# ignores the request, so the notice follows. The program starts after a
# moment so that the pane's output is already recorded.
E2E_SOCKET="morse-e2e-$$-$RANDOM"
e2e_tmux new-session -d -x 80 -y 24 -c "$(e2e_folder)" \
  "sleep 0.5; env TERM=tmux-256color LANG=C.UTF-8 LC_ALL=C.UTF-8 $(printf '%q' "$E2E_BIN") --cursor; \
exec sleep 100000" || e2e_fail "tmux could not start the program"
e2e_tmux pipe-pane -t 0 -o "cat > $(printf '%q' "$E2E_DIR/start-output")"
e2e_wait_for "Please enlarge the terminal to at least 80 x 25"
grep -qF $'\e[8;25;80t' "$E2E_DIR/start-output" || e2e_fail "the terminal was not asked to grow to 80 x 25"
e2e_tmux pipe-pane -t 0
# --cursor: the cursor stays shown, at the focus (the highlighted title,
# then the highlighted entry of its list).
e2e_tmux resize-window -t 0 -x 80 -y 25
e2e_pass_title
e2e_assert_eq "$(e2e_pane cursor_flag)" 1 "cursor shown with --cursor"
e2e_assert_eq "$(e2e_pane cursor_y),$(e2e_pane cursor_x)" "1,7" "cursor at the highlighted title"
e2e_keys Down
e2e_wait_for "View contents"
e2e_assert_eq "$(e2e_pane cursor_flag)" 1 "cursor shown in a list with --cursor"
e2e_assert_eq "$(e2e_pane cursor_y),$(e2e_pane cursor_x)" "3,6" "cursor at the highlighted entry"
e2e_keys Escape
e2e_wait_gone "View contents"
e2e_tmux kill-server

# A resize while a test pass sounds (silently paced): the notice and the
# redraw come while it goes on, and what was typed before stays typed.
E2E_SOCKET="morse-e2e-$$-$RANDOM"
e2e_start PULSE_SERVER=unix:/nonexistent/morse-e2e.sock ALSA_CARD=MorseE2eNoCard
e2e_pass_title
e2e_wait_for "Tests"
e2e_type "t"
e2e_wait_for "Long Blocks"
e2e_type "r"
e2e_wait_for "RANDOM GROUP CODE TEST"
e2e_type "n"
e2e_wait_for "Candidate's Name:"
e2e_type "Ada"
e2e_keys Enter
e2e_wait_for "<A>, <O>, <N> or <I>?"
e2e_type "o"
e2e_wait_for "How many groups/words"
e2e_type "5"
e2e_keys Enter
e2e_wait_for "AUTO SPEED"
e2e_type "n"
e2e_wait_for "Twice"
e2e_keys Enter
e2e_wait_for "Once more . . ."
e2e_keys Enter
e2e_wait_gone "Once more . . ."
e2e_type "ab"
sleep 0.3
e2e_tmux resize-window -t 0 -x 70 -y 25
e2e_wait_for "Please enlarge the terminal" 2
e2e_tmux resize-window -t 0 -x 80 -y 25
e2e_wait_gone "Please enlarge" 2
e2e_assert_screen_lacks "Finish your typing"
e2e_wait_for "Finish your typing, then <ENTER>" 30
e2e_keys Enter
e2e_wait_for "Line #"
e2e_assert_screen_has "AB"
e2e_tmux kill-server

# A locale without UTF-8 and an 8-colour terminal: frames in the terminal's
# own line-drawing set (the pane holds their keys, drawn after a shift-out),
# everything else in ASCII.
E2E_SOCKET="morse-e2e-$$-$RANDOM"
e2e_start LANG=C LC_ALL=C TERM=screen
e2e_pass_title
e2e_keys Down
e2e_wait_for "x View contents x"
e2e_screen_ansi | grep -qF $'\x0elqqqqqqqqqqqqqqqk' || e2e_fail "the frame is not in the line-drawing set"
screen=$(e2e_screen)
if LC_ALL=C grep -q '[^ -~]' <<<"$screen"; then e2e_fail "bytes other than printable ASCII on the screen"; fi
# The editor's line-end mark is the set's diamond, not a letter.
e2e_keys Down Enter
e2e_wait_for "Type in your text."
e2e_type "cq"
e2e_keys Enter
e2e_type "k"
e2e_wait_for 'CQ`K'
e2e_screen_ansi | grep -qF $'\x0e`' || e2e_fail "the line-end mark is not the line-drawing set's diamond"
e2e_keys Escape
e2e_wait_for "Press <ESC> again if you have really finished"
e2e_keys Escape
e2e_wait_for "Save file as:"
e2e_keys Escape
e2e_wait_for "Use <UP/DOWN>, <LEFT/RIGHT> or Hi-Lighted letter, then <ENTER>"
e2e_type qq
e2e_assert_eq "$(e2e_wait_exit)" 0 "exit code"
e2e_tmux kill-server

# Palette entries are redefined only where the terminal can give them back:
# xterm has a reset ("oc"), rxvt-unicode has none and keeps its own colours.
for term in xterm-256color rxvt-unicode-256color; do
  E2E_SOCKET="morse-e2e-$$-$RANDOM"
  # The short wait lets the output capture start before the first byte.
  e2e_tmux new-session -d -x 80 -y 25 -c "$E2E_DIR/practice" \
    "sleep 0.5; env TERM=$term LANG=C.UTF-8 LC_ALL=C.UTF-8 $(printf '%q' "$E2E_BIN"); \
echo \"$E2E_EXIT_MARK \$?]\"; exec sleep 100000" || e2e_fail "tmux could not start the program"
  e2e_tmux pipe-pane -t 0 -o "cat > $(printf '%q' "$E2E_DIR/output-$term")"
  e2e_pass_title
  e2e_type qq
  e2e_assert_eq "$(e2e_wait_exit)" 0 "exit code on $term"
  e2e_tmux kill-server
done
grep -qF $'\e]4;' "$E2E_DIR/output-xterm-256color" || e2e_fail "the palette was not set on xterm"
if grep -qF $'\e]4;' "$E2E_DIR/output-rxvt-unicode-256color"; then
  e2e_fail "the palette was changed on rxvt-unicode, which cannot reset it"
fi

echo "PASS"

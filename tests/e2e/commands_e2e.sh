#!/usr/bin/env bash
# The render and send commands of the built program, without the terminal:
# a file from a practice file and from standard input, special files refused
# as targets and as MORSE.DTA, signals and the part files they leave, send
# through a private PulseAudio server (heard on its monitor), Ctrl+C, a server
# that goes away while playing, and no server at all; --sound and --device.
set -uo pipefail
source "$(dirname "$0")/lib.sh"
e2e_init "$@"
for tool in pulseaudio parec pactl; do
  if ! command -v "$tool" >/dev/null; then
    echo "SKIP: $tool is not installed" >&2
    exit 77
  fi
done
source "$E2E_SRC/bench/pulse_server.sh"
trap 'pulse_stop; e2e_cleanup' EXIT
cd "$(e2e_folder)" || e2e_fail "no practice folder"

# The loudest sample of a raw recording (signed 16-bit).
loudest() { od -An -v -t d2 "$1" | tr -s ' ' '\n' | awk '$1 < 0 {$1 = -$1} $1 > m {m = $1} END {print m + 0}'; }

"$E2E_BIN" render -w 25 QSO1.MOR -o qso.wav 2>err.txt || e2e_fail "render of QSO1.MOR: $(cat err.txt)"
[[ -s qso.wav ]] || e2e_fail "render wrote no qso.wav"
printf 'cq cq de test\n' | "$E2E_BIN" render - -o stdin.flac || e2e_fail "render from standard input failed"
"$E2E_BIN" render -t "e" -o bad.xyz 2>err.txt
e2e_assert_eq "$?" 2 "render to an unknown format"
[[ ! -e bad.xyz ]] || e2e_fail "a refused render left a file"
# A Koch lesson drawn from a seed: the key holds lesson 1's K and M only and
# the same seed keys the same groups.
"$E2E_BIN" render --koch 1 --seed 7 --key koch1.txt -o koch1.wav 2>err.txt || e2e_fail "render --koch 1: $(cat err.txt)"
"$E2E_BIN" render --koch 1 --seed 7 --key koch2.txt -o koch2.wav 2>err.txt || e2e_fail "render --koch 1 again: $(cat err.txt)"
cmp -s koch1.txt koch2.txt || e2e_fail "the same seed keyed other groups"
[[ -z "$(tr -d 'KM 0-9\r\n' <koch1.txt)" ]] || e2e_fail "lesson 1 drew more than K and M: $(cat koch1.txt)"
"$E2E_BIN" send --weak --sound none 2>err.txt
e2e_assert_eq "$?" 2 "send --weak without practice"
grep -q "nothing to weigh" err.txt || e2e_fail "send --weak without practice said: $(cat err.txt)"

# Special files at -o or --key are refused before anything is written.
mkfifo planted.key
"$E2E_BIN" render --groups 2 --key planted.key -o class.wav 2>err.txt
e2e_assert_eq "$?" 2 "render with --key naming a named pipe"
[[ -p planted.key && ! -e class.wav ]] || e2e_fail "a refused render replaced the pipe or wrote the audio"
"$E2E_BIN" render --groups 2 --key same.wav -o same.wav 2>err.txt
e2e_assert_eq "$?" 2 "render with -o and --key naming one file"

# A named pipe as MORSE.DTA is no settings file: render neither hangs nor fails.
mkdir piped && mkfifo piped/MORSE.DTA
(cd piped && timeout 60 "$E2E_BIN" render -t "e" -o e.wav) || e2e_fail "render with a pipe as MORSE.DTA"

# SIGTERM and SIGHUP end a long render as Ctrl+C does, leaving no hidden
# part file; one that SIGKILL left is swept by the next render once old.
parts() { find . -maxdepth 1 -name '.long.flac.part-*' | wc -l; }
for signal in TERM:143 HUP:129 KILL:137; do
  "$E2E_BIN" render --groups 999 -w 5 -o long.flac 2>/dev/null &
  renderer=$!
  for _ in $(seq 100); do (($(parts) > 0)) && break; sleep 0.1; done
  (($(parts) > 0)) || e2e_fail "no part file while rendering"
  sleep 0.5
  kill -"${signal%:*}" "$renderer"
  wait "$renderer"
  e2e_assert_eq "$?" "${signal#*:}" "render stopped by SIG${signal%:*}"
  [[ ! -e long.flac ]] || e2e_fail "a stopped render left long.flac"
done
e2e_assert_eq "$(parts)" 1 "part files left after SIGTERM, SIGHUP and SIGKILL"
touch -d '2 minutes ago' .long.flac.part-*
"$E2E_BIN" render -t "e" -o short.wav || e2e_fail "render after a killed one"
e2e_assert_eq "$(parts)" 0 "part files left after the next render"

PULSE_SERVER=unix:$E2E_DIR/no-such-server "$E2E_BIN" send -t "e" 2>err.txt
e2e_assert_eq "$?" 1 "send without a sound server"
grep -q "no sound device" err.txt || e2e_fail "send without a server said: $(cat err.txt)"

"$E2E_BIN" send --sound jack -t "e" 2>err.txt
e2e_assert_eq "$?" 2 "send --sound jack"
grep -q -- "--sound: jack" err.txt || e2e_fail "--sound jack was refused as: $(cat err.txt)"
"$E2E_BIN" send --sound none --device test -t "e" 2>err.txt
e2e_assert_eq "$?" 2 "send --sound none with --device"
# Silence asked for takes the text's time (1.4 s at 30 wpm) by the clock.
started=$SECONDS
"$E2E_BIN" send --sound none -w 30 -t "paris" 2>err.txt || e2e_fail "send --sound none: $(cat err.txt)"
((SECONDS - started >= 1)) || e2e_fail "send --sound none ended before the text's time"

pulse_start "$E2E_DIR/pulse" || e2e_fail "the private PulseAudio server did not start"
pulse_record "$E2E_DIR/send.raw"
"$E2E_BIN" send -w 30 -f 700 -t "test" || e2e_fail "send did not exit 0"
pulse_stop_record
(($(loudest "$E2E_DIR/send.raw") > 8000)) || e2e_fail "send was not heard on the server's monitor"

# A chosen sink, a sink and a device that do not exist (never another system
# instead, though a server is there), and silence asked for.
pulse_record "$E2E_DIR/chosen.raw"
"$E2E_BIN" send --sound pulse --device test -w 30 -t "e" || e2e_fail "send to the sink test did not exit 0"
pulse_stop_record
(($(loudest "$E2E_DIR/chosen.raw") > 8000)) || e2e_fail "send --device test was not heard"
"$E2E_BIN" send --sound pulse --device nosuchsink -t "e" 2>err.txt
e2e_assert_eq "$?" 1 "send to a sink that does not exist"
e2e_assert_eq "$(cat err.txt)" 'morse-trainer send: no sound device: PulseAudio sink "nosuchsink" could not be opened' \
  "the missing sink's message"
"$E2E_BIN" send --sound alsa --device nosuchpcm -t "e" 2>err.txt
e2e_assert_eq "$?" 1 "send to an ALSA device that does not exist"
e2e_assert_eq "$(cat err.txt)" 'morse-trainer send: no sound device: ALSA device "nosuchpcm" could not be opened' \
  "the missing ALSA device's message"
pulse_record "$E2E_DIR/none.raw"
"$E2E_BIN" send --sound none -w 30 -t "e" || e2e_fail "send --sound none did not exit 0"
pulse_stop_record
(($(loudest "$E2E_DIR/none.raw") < 100)) || e2e_fail "send --sound none was heard"

"$E2E_BIN" send -w 10 -t "paris paris paris paris" &
sender=$!
sleep 1
kill -INT "$sender"
wait "$sender"
e2e_assert_eq "$?" 130 "send stopped by Ctrl+C"

"$E2E_BIN" send -w 10 -t "paris paris paris paris" 2>err.txt &
sender=$!
sleep 1
pulse_stop
wait "$sender"
e2e_assert_eq "$?" 1 "send whose server went away"
grep -q "lost" err.txt || e2e_fail "a lost server was reported as: $(cat err.txt)"
echo "PASS: render and send"

#!/usr/bin/env bash
# Controls for sound lost between a player and a sink's monitor: one rendered
# file played by the trainer (`send`) and by the servers' own players onto a
# private server's null sink, recorded at its monitor by parec and pw-record
# with short and long pieces, each recording compared sample by sample with
# the file (recording_compare). So a fault can be told apart: ours (only the
# trainer's runs), the player's side or the recorder's, or the server's.
#
#   bench/pipewire_controls.sh BUILD_DIR ROUNDS "PLAYER:RECORDER ..."
#
# PLAYER: trainer | paplay | pw-play; RECORDER: parec10 | parec2000 |
# pw-record10 | pw-record2000 (the piece asked for, in ms). SOUND_STACK as in
# bench/pulse_server.sh (default pipewire); BUSY=0 leaves out the two busy
# loops; SETUP is run once the server is up (such as
# `pw-metadata -n settings 0 clock.force-quantum 1024`). On PipeWire each
# line ends with the graph's cycles that ended late during that run.
set -uo pipefail

build=$(realpath "$1")
rounds=$2
pairs=$3
src_dir=$(dirname "$(dirname "$(realpath "$0")")")
trainer=$build/morse-trainer
compare=$build/bench/recording_compare
export SOUND_STACK=${SOUND_STACK:-pipewire}
source "$src_dir/bench/pulse_server.sh"

work=$(mktemp -d "${TMPDIR:-/tmp}/morse-controls.XXXXXX")
cleanup() {
  busy_stop
  pulse_stop
  [[ -n ${KEEP_CONTROLS:-} ]] || rm -rf "$work"
}
trap cleanup EXIT

text="PARIS CQ DE VE3ABC 73 ? PARIS CQ DE VE3ABC 73 ? PARIS CQ DE VE3ABC 73 ? PARIS CQ DE VE3ABC 73 ?"
options=(-w 40 -f 750 -t "$text")
"$trainer" render "${options[@]}" -o "$work/played.wav" >/dev/null || exit 1

pulse_start "$work/server" || exit 1
# The PipeWire tools find the private server here.
export PIPEWIRE_RUNTIME_DIR=$work/server/runtime
if [[ -n ${SETUP:-} ]]; then eval "$SETUP"; fi
if [[ ${BUSY:-1} == 1 ]]; then busy_start; fi

late_cycles() {
  if [[ $SOUND_STACK == pipewire ]]; then pipewire_late_cycles "$work/server" | cut -d' ' -f1; else echo 0; fi
}

run() {
  local player=$1 recorder=$2 out=$work/recorded piece recorder_pid
  rm -f "$out".*
  piece=${recorder##*[a-z-]}
  case $recorder in
    parec*)
      out=$out.raw
      parec --device=test.monitor --format=s16le --rate=48000 --channels=1 --latency-msec="$piece" \
        >"$out" 2>/dev/null &
      ;;
    pw-record*)
      out=$out.wav
      pw-record -P '{ stream.capture.sink = true }' --target test --format s16 --rate 48000 --channels 1 \
        --latency "$((piece * 48))" "$out" 2>/dev/null &
      ;;
    *)
      echo "unknown recorder $recorder" >&2
      return 1
      ;;
  esac
  recorder_pid=$!
  sleep 0.6
  case $player in
    trainer) "$trainer" send "${options[@]}" ;;
    paplay) paplay --device=test "$work/played.wav" ;;
    pw-play) pw-play --target test "$work/played.wav" ;;
    *)
      echo "unknown player $player" >&2
      return 1
      ;;
  esac
  # A recorder hands on its last piece when the piece is full.
  sleep "$(awk -v ms="$piece" 'BEGIN { print 0.4 + ms / 1000 }')"
  kill -INT "$recorder_pid"
  wait "$recorder_pid"
  "$compare" "$work/played.wav" "$out" | tail -n 1
}

for ((round = 1; round <= rounds; round++)); do
  for pair in $pairs; do
    before=$(late_cycles)
    result=$(run "${pair%%:*}" "${pair##*:}")
    printf '%s %s load %s: %s; late cycles %d\n' "$SOUND_STACK" "$pair" "$(cut -d' ' -f1 /proc/loadavg)" \
      "$result" "$(($(late_cycles) - before))"
  done
done

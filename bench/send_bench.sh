#!/usr/bin/env bash
# `morse-trainer send` through a private PulseAudio server at normal priority,
# with two busy loops keeping both cores loaded: its recording is checked
# edge by edge against the exact timeline of the same text (the requests
# `audio_driver render` lists): an underrun would split a tone or shift every
# later edge, and fail it. Its CPU is reported.
#   bench/send_bench.sh BUILD_DIR [WPM...]   (default: 40 5)
# With CONDITIONS set (e.g. "--snr 0 --qsb 0.5 --qrm 3 --qrn 2 --seed 1")
# send plays under those band conditions; the edges cannot be found in the
# noise then, so only the CPU and the exit status are reported.
set -uo pipefail
build=$(realpath "${1:-build/release}")
shift
speeds=("${@:-40 5}")
read -ra speeds <<<"${speeds[*]}"
here=$(dirname "$(realpath "$0")")
bin=$build/morse-trainer
driver=$build/bench/audio_driver
analyse=$build/bench/audio_analyse
source "$here/pulse_server.sh"
work=$(mktemp -d "${TMPDIR:-/tmp}/send-bench.XXXXXX")
cleanup() {
  busy_stop
  pulse_stop
  rm -rf "$work"
}
trap cleanup EXIT
PULSE_PRIORITY_ARGS="--high-priority=no --realtime=no"
export PULSE_PRIORITY_ARGS
pulse_start "$work" || exit 1
mkdir -p "$work/folder"
busy_start

text="CQ CQ DE G4ABC G4ABC PSE K = THE QUICK BROWN FOX JUMPS OVER THE LAZY DOG 0123456789 / PARIS PARIS 73"
for wpm in "${speeds[@]}"; do
  echo "=== send at $wpm wpm, both cores busy (load: $(cut -d' ' -f1-3 /proc/loadavg))"
  "$driver" render --wpm "$wpm" --freq 750 --text "$text" --events "$work/ev.txt" --out /dev/null >/dev/null 2>&1
  read -ra conditions <<<"${CONDITIONS:-}"
  [ -z "${CONDITIONS:-}" ] && pulse_record "$work/send.raw"
  /usr/bin/time -f "send: %e s, CPU %U s user + %S s system" \
    "$bin" send -C "$work/folder" -w "$wpm" -f 750 "${conditions[@]}" -t "$text"
  echo "exit status $?"
  [ -n "${CONDITIONS:-}" ] && continue
  pulse_stop_record
  "$analyse" "$work/send.raw" "$work/ev.txt" | grep -E "recording|edge positions|PASS|FAIL"
done

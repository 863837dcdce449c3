#!/usr/bin/env bash
# The render command against its targets: the CPU a 10-minute text takes to
# become a WAV file, and every tone edge of WAV and FLAC files against the
# exact timeline (audio_analyse, at a 1-sample tolerance), at several speeds
# and calibrations; then each compressed format's decoded length.
# The same text with every band condition on, too.
# Needs a build with the bench tools and sndfile-convert (sndfile-programs).
#   bench/render_bench.sh BUILD_DIR
set -euo pipefail
build=$(realpath "${1:-build/release}")
bin=$build/morse-trainer
driver=$build/bench/audio_driver
analyse=$build/bench/audio_analyse
work=$(mktemp -d "${TMPDIR:-/tmp}/render-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"

# "PARIS " 245 times: 52 dits a word, 10.0 minutes at 20 wpm, calibration 180.
text=$(for _ in $(seq 245); do printf 'PARIS '; done)
echo "== CPU of a 10-minute text to WAV (user, system seconds; peak KiB)"
for run in 1 2 3; do
  /usr/bin/time -f "run $run: %U %S s, %M KiB" "$bin" render -w 20 --calibration 180 -f 750 -t "$text" -o ten.wav
done
echo "length: $(sndfile-info ten.wav 2>/dev/null | awk '/^Duration/ {print $3}')"

echo "== CPU of the same text to WAV with every band condition on (user, system seconds; peak KiB)"
for run in 1 2 3; do
  /usr/bin/time -f "run $run: %U %S s, %M KiB" "$bin" render -w 20 --calibration 180 -f 750 -t "$text" \
    --snr 0 --qsb 0.5 --flutter 10 --qrm 3 --qrn 2 --seed 1 -o band.wav
done

echo "== edges of WAV and FLAC against the exact timeline"
for case in "20 180" "40 180" "5 300" "13 142" "27 211"; do
  read -r wpm calibration <<<"$case"
  sample="CQ DE G4ABC PARIS 5NN 73"
  "$driver" render --wpm "$wpm" --calibration "$calibration" --freq 750 --text "$sample" \
    --events ev.txt --out /dev/null 2>/dev/null
  for format in wav flac; do
    "$bin" render -w "$wpm" --calibration "$calibration" -f 750 -t "$sample" -o "s.$format"
    sndfile-convert -pcm16 "s.$format" s.raw >/dev/null
    printf '%s wpm, calibration %s, %s: ' "$wpm" "$calibration" "$format"
    "$analyse" s.raw ev.txt --tolerance 1 | grep "edge positions" | sed "s/^edge positions: //" | tr "\n" " "
    echo
  done
done

echo "== decoded lengths of the compressed formats (seconds)"
"$bin" render -w 20 -t "$text" -o ref.wav
for format in ogg opus mp3; do
  "$bin" render -w 20 -t "$text" -o "c.$format"
  sndfile-convert -pcm16 "c.$format" "c-$format.wav" >/dev/null
  printf '%s: %s against WAV %s\n' "$format" \
    "$(sndfile-info "c-$format.wav" | awk '/^Duration/ {print $3}')" \
    "$(sndfile-info ref.wav | awk '/^Duration/ {print $3}')"
done

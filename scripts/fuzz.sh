#!/usr/bin/env bash
# Runs every fuzz target (or those named) for the given number of seconds
# each. Any input that crashed a target becomes an entry of its seed corpus
# in fuzz/corpus, so the test command replays it from then on (and fails
# until the fault is mended). With FUZZ_MERGE=1 the inputs that reached new
# code are merged into the corpus as well.
#
#   scripts/fuzz.sh 600                    # ten minutes per target
#   scripts/fuzz.sh 60 music settings_file # only these
set -euo pipefail
cd "$(dirname "$0")/.."

seconds=${1:-60}
shift || true
export CCACHE_BASEDIR=$PWD
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"

targets=("$@")
if ((${#targets[@]} == 0)); then
  for dir in fuzz/corpus/*/; do targets+=("$(basename "$dir")"); done
fi

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
status=0
for name in "${targets[@]}"; do
  binary=build/fuzz/fuzz/fuzz_$name
  corpus=fuzz/corpus/$name
  mkdir -p "$work/$name" "$work/$name-findings"
  echo "== $name: ${seconds}s"
  if ! "$binary" -max_total_time="$seconds" -max_len=4096 -artifact_prefix="$work/$name-findings/" \
    "$work/$name" "$corpus"; then
    status=1
  fi
  for finding in "$work/$name-findings"/*; do
    [[ -e $finding ]] || continue
    cp "$finding" "$corpus/$(basename "$finding")"
    echo "finding kept as $corpus/$(basename "$finding")"
  done
  if [[ ${FUZZ_MERGE:-0} == 1 ]]; then
    "$binary" -merge=1 -max_len=4096 "$corpus" "$work/$name" 2>/dev/null || true
  fi
done
exit "$status"

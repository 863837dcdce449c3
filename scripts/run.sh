#!/usr/bin/env bash
# Installs what building and running need (never the test tools, a sound
# server or a printer daemon), builds the trainer and starts it in a practice
# folder (./practice) that holds the help text and sample practice files.
# Tool output goes to log files under build/; the screen gets one line per step.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
mkdir -p build
log=build/run.log
echo "Building the trainer (log: $log)"
# The tests are not built here, so their libraries need not be installed.
if ! { cmake --preset release -DBUILD_TESTING=OFF && cmake --build --preset release --target morse-trainer -j"$(nproc)"; } >"$log" 2>&1; then
  echo "failed: the build (the last lines of $log follow)" >&2
  tail -n 30 "$log" >&2
  exit 1
fi

mkdir -p practice
for f in data/*; do
  name=$(basename "$f")
  [[ -e "practice/$name" ]] || cp "$f" "practice/$name"
done
echo "Starting the trainer in ./practice"
cd practice
exec ../build/release/morse-trainer

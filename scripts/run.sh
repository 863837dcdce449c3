#!/usr/bin/env bash
# Installs what is missing, builds the trainer and starts it in a practice
# folder (./practice) that holds the help text and sample practice files.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target morse-trainer -j"$(nproc)"

mkdir -p practice
for f in data/*; do
  name=$(basename "$f")
  [[ -e "practice/$name" ]] || cp "$f" "practice/$name"
done
cd practice
exec ../build/release/morse-trainer

#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test: unit and scenario tests,
# and the end-to-end tests against a real terminal (tmux), a private
# PulseAudio server and a CUPS queue with a file device. Before the tests,
# the house style: clang-format and clang-tidy over the whole tree (the layer
# order is one of the tests). Last, the fuzz targets (clang, libFuzzer): each
# replays its seed corpus and makes a short run from a fixed seed.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh
cmake --preset debug >/dev/null
cmake --build --preset debug -j"$(nproc)"
scripts/check-style.sh build/debug
ctest --preset debug -j"$(nproc)"
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"
ctest --preset fuzz -j"$(nproc)"

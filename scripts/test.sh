#!/usr/bin/env bash
# Installs what is missing, builds with AddressSanitizer and
# UndefinedBehaviorSanitizer and runs every test: unit and scenario tests,
# and the end-to-end tests against a real terminal (tmux), a private
# PulseAudio server and a CUPS queue with a file device. Before the tests:
# the house style (clang-format and clang-tidy over the whole tree; the layer
# order is one of the tests), the audio engine's tests again under
# ThreadSanitizer against the fake device (only the devices layer is built),
# and the fuzz targets (clang, libFuzzer), each replaying its seed corpus and
# making a short run from a fixed seed. The main test run comes last.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh --test
cmake --preset debug >/dev/null
cmake --build --preset debug -j"$(nproc)"
scripts/check-style.sh build/debug

cmake --preset tsan >/dev/null
cmake --build --preset tsan -j"$(nproc)" --target test_devices
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" build/tsan/tests/test_devices --gtest_filter='AudioEngine.*'

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"
ctest --preset fuzz -j"$(nproc)"

ctest --preset debug -j"$(nproc)"

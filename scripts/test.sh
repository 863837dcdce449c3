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

# The style check reads only the compile commands, so it runs beside the
# ThreadSanitizer and fuzz builds and takes up the time they leave a core
# idle (configuring, linking, replaying the corpora). Its report follows
# theirs; the main test run waits for it, so the end-to-end tests keep the
# machine to themselves. setsid gives it a process group of its own, ended
# with it should this script stop early.
style_log=$(mktemp)
setsid scripts/check-style.sh build/debug >"$style_log" 2>&1 &
style=$!
trap 'kill -- -"$style" 2>/dev/null || true; rm -f "$style_log"' EXIT

cmake --preset tsan >/dev/null
cmake --build --preset tsan -j"$(nproc)" --target test_devices
TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1" build/tsan/tests/test_devices --gtest_filter='AudioEngine.*'

cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -j"$(nproc)"
ctest --preset fuzz -j"$(nproc)"

style_status=0
wait "$style" || style_status=$?
cat "$style_log"
((style_status == 0)) || exit "$style_status"

ctest --preset debug -j"$(nproc)"

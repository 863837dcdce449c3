#!/usr/bin/env bash
# The house style over the whole tree: clang-format leaves every file as it
# is, and clang-tidy (the checks in .clang-tidy) finds nothing. Takes the
# build folder whose compile_commands.json clang-tidy reads.
set -euo pipefail
cd "$(dirname "$0")/.."
build_dir=${1:-build/debug}

mapfile -t sources < <(git ls-files 'src/*.cpp' 'src/*.h' 'tests/*.cpp' 'tests/*.h' 'bench/*.cpp' 'bench/*.h' 'fuzz/*.cpp')
clang-format --dry-run --Werror "${sources[@]}"
echo "format: ${#sources[@]} files as .clang-format has them"

mapfile -t units < <(git ls-files 'src/*.cpp' 'tests/*.cpp' 'bench/*.cpp')
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! printf '%s\n' "${units[@]}" |
  # The compile commands are GCC's: clang is told to pass over the warning
  # options it does not know (GCC's -Wno-restrict).
  xargs -P"$(nproc)" -n4 clang-tidy -p "$build_dir" --quiet --extra-arg=-Wno-unknown-warning-option \
    >"$log" 2>&1; then
  grep -E '(error|warning):' "$log" | sort -u >&2 || cat "$log" >&2
  echo "tidy: findings above" >&2
  exit 1
fi
echo "tidy: ${#units[@]} translation units clean"

#!/usr/bin/env bash
# Installs the Debian packages that are missing, and only those.
#
#   scripts/install-deps.sh         what building and running the trainer need:
#                                   compiler, CMake, pkg-config, the -dev libraries
#   scripts/install-deps.sh --test  that, and the test tools on top: GoogleTest,
#                                   benchmark, clang (fuzzing), clang-format/-tidy,
#                                   ccache, tmux, packaging tools, and the
#                                   PulseAudio and PipeWire servers and CUPS
#                                   spooler the end-to-end tests start privately
#
# Building and running never install a sound server or printer daemon: the
# trainer uses the session's PulseAudio or PipeWire and the system's CUPS.
# apt's own output goes to a log file; the screen gets one line per step.
# Run as root (or through sudo).
set -euo pipefail
cd "$(dirname "$0")/.."

build_packages=(
  build-essential cmake pkg-config
  libncurses-dev libpulse-dev libasound2-dev libcups2-dev libsodium-dev libcli11-dev
  libsndfile1-dev libsqlite3-dev libcairo2-dev
)
test_packages=(
  ccache libgtest-dev libgmock-dev libbenchmark-dev clang clang-format clang-tidy
  tmux pulseaudio pulseaudio-utils pipewire pipewire-pulse wireplumber dbus-daemon
  cups cups-client cups-bsd locales file groff-base lintian desktop-file-utils python3-pyte
)

packages=("${build_packages[@]}")
case "${1:-}" in
  "") ;;
  --test) packages+=("${test_packages[@]}") ;;
  *)
    echo "usage: $0 [--test]" >&2
    exit 2
    ;;
esac

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
if ((${#missing[@]} == 0)); then
  echo "Packages: all ${#packages[@]} present"
  exit 0
fi

mkdir -p build
log=build/install-deps.log
: >"$log"
sudo_cmd=()
if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi

# Runs one step with its output in the log; on failure shows the log's end.
step() {
  local title=$1
  shift
  echo "$title"
  if ! "$@" >>"$log" 2>&1; then
    echo "failed: $title (the last lines of $log follow)" >&2
    tail -n 20 "$log" >&2
    exit 1
  fi
}

step "Packages: updating the package lists (log: $log)" "${sudo_cmd[@]}" apt-get update
step "Packages: installing ${missing[*]}" \
  "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive \
  apt-get install -y --no-install-recommends "${missing[@]}"

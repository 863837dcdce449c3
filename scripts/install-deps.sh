#!/usr/bin/env bash
# Installs the Debian packages the trainer needs to build, run and be tested,
# and only those that are missing. Run as root (or through sudo).
set -euo pipefail

packages=(
  build-essential cmake pkg-config ccache
  libncurses-dev libpulse-dev libasound2-dev libcups2-dev libsodium-dev
  libgtest-dev libgmock-dev libbenchmark-dev clang-format clang-tidy clang
  tmux pulseaudio pulseaudio-utils cups cups-client cups-bsd locales
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done

if ((${#missing[@]})); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  if [[ $(id -u) -ne 0 ]]; then sudo_cmd=(sudo); fi
  "${sudo_cmd[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

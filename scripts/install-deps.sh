#!/usr/bin/env bash
# Installs every Debian package that building, testing and running Quorbit needs.
# Safe to run again: apt-get skips what is already there.
set -euo pipefail

packages=(
    build-essential cmake ninja-build pkg-config git clang-format
    qt6-base-dev qt6-base-dev-tools libqt6svg6
    qt6-webengine-dev qt6-webengine-dev-tools libqt6webenginecore6-bin
    libgl-dev libxkbcommon-dev
    libzip-dev zlib1g-dev libgumbo-dev
    qtkeychain-qt6-dev qt6-translations-l10n
    libcpp-httplib-dev libidn2-dev
    poppler-utils xvfb xauth fonts-dejavu-core
)

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi

missing=()
for p in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    echo "install-deps: all packages present"
    exit 0
fi
export DEBIAN_FRONTEND=noninteractive
"${sudo_cmd[@]}" apt-get update -qq
"${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"

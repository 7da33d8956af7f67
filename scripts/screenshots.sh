#!/usr/bin/env bash
# Renders pictures of the main window's states under Xvfb for review.
#
#   scripts/screenshots.sh <path of the built quorbit-screenshots> [output folder]
#
# Build the driver first, e.g.
#   cmake --build build --target quorbit-screenshots
# The driver starts the real main window on a fresh data root (QUORBIT_HOME), serves its
# own loopback site and engines on 127.0.0.1, acts through the window's commands and saves
# one PNG per state (see docs/screenshots.md). Nothing leaves the machine.
set -euo pipefail

driver=${1:?usage: scripts/screenshots.sh <quorbit-screenshots> [output folder]}
out=${2:-screenshots}
if [[ ! -x $driver ]]; then
    echo "not an executable: $driver" >&2
    exit 2
fi
if ! command -v xvfb-run >/dev/null; then
    echo "xvfb-run is missing; installing xvfb" >&2
    apt-get install -y --no-install-recommends xvfb xauth >/dev/null
fi

home=$(mktemp -d "${TMPDIR:-/tmp}/quorbit-shots.XXXXXX")
trap 'rm -rf "$home"' EXIT
mkdir -p "$out"
out=$(cd "$out" && pwd)

# The embedded browser runs as root on these machines and must not phone home.
export QTWEBENGINE_CHROMIUM_FLAGS="--no-sandbox --disable-gpu --disable-background-networking --disable-component-update"
export QTWEBENGINE_DISABLE_SANDBOX=1
export QT_QPA_PLATFORM=xcb
export QT_LOGGING_RULES="qt.webenginecontext.debug=false"
# No desktop keyring under Xvfb: the proxy password store falls back by itself.
export QUORBIT_HOME="$home"
export LANG=${LANG:-C.UTF-8}

xvfb-run --auto-servernum --server-args="-screen 0 1600x1000x24" "$driver" "$out"
echo "pictures in $out"

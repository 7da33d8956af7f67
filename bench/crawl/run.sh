#!/bin/sh
# Crawl benchmark: installs the peers (Debian packages), builds quorbit-crawl in
# Release mode and runs bench.py. Usage: bench/crawl/run.sh [bench.py options]
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
PATH="$PATH:/usr/sbin"
missing=""
command -v nginx >/dev/null 2>&1 || missing="$missing nginx-light"
[ -f /usr/lib/nginx/modules/ngx_http_echo_module.so ] || missing="$missing libnginx-mod-http-echo"
command -v wget >/dev/null 2>&1 || missing="$missing wget"
command -v linkchecker >/dev/null 2>&1 || missing="$missing linkchecker"
command -v httrack >/dev/null 2>&1 || missing="$missing httrack"
[ -x /usr/bin/time ] || missing="$missing time"
if [ -n "$missing" ]; then
    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends $missing
fi
build="$root/build-bench"
if [ -z "$QUORBIT_CRAWL" ]; then
    cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORBIT_BUILD_GUI=OFF -DQUORBIT_BUILD_TESTS=OFF
    cmake --build "$build" --target quorbit-crawl -j2
    QUORBIT_CRAWL="$build/src/cli/quorbit-crawl"
fi
exec python3 "$here/bench.py" --quorbit-crawl "$QUORBIT_CRAWL" "$@"

#!/bin/sh
# Site audit and sitemap benchmark: installs nginx when missing, builds
# quorbit-audit-bench in Release mode and runs bench.py. Usage: bench/audits/run.sh [bench.py options]
set -e
here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
PATH="$PATH:/usr/sbin"
if ! command -v nginx >/dev/null 2>&1; then
    apt-get update && DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends nginx-light
fi
build="$root/build-bench"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORBIT_BUILD_GUI=OFF -DQUORBIT_BUILD_TESTS=OFF \
    -DQUORBIT_BUILD_BENCH=ON
cmake --build "$build" --target quorbit-audit-bench -j2
exec python3 "$here/bench.py" --exe "$build/bench/audits/quorbit-audit-bench" "$@"

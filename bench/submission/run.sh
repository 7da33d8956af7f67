#!/bin/sh
# Submission benchmark: 2,000 jobs (200 pages x 10 engines, half GET, half POST) against a
# loopback fake engine, sent by SubmissionRun (minimum job time 0, 10 parallel processes)
# and by curl --parallel --parallel-max 10 in the same run. Prints jobs/s and peak RSS.
# Usage: bench/submission/run.sh [build-dir]   (default: build-bench)
#        QUORBIT_SUBMISSION_BENCH=/path/to/quorbit-submission-bench bench/submission/run.sh
set -eu
repo=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$repo/build-bench}
bin=${QUORBIT_SUBMISSION_BENCH:-}
if [ -z "$bin" ]; then
    cmake -S "$repo" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DQUORBIT_BUILD_GUI=OFF \
        -DQUORBIT_BUILD_TESTS=OFF -DQUORBIT_BUILD_BENCH=ON >/dev/null
    cmake --build "$build" --target quorbit-submission-bench -j2 >/dev/null
    bin=$build/bench/submission/quorbit-submission-bench
fi
work=$(mktemp -d)
trap 'kill $server 2>/dev/null; rm -rf "$work"' EXIT
"$bin" serve >"$work/port" &
server=$!
while [ ! -s "$work/port" ]; do sleep 0.1; done
port=$(cat "$work/port")
"$bin" prepare "$port" "$work"

echo "== quorbit SubmissionRun (10 parallel processes, minimum job time 0)"
/usr/bin/time -f "peak-rss-kib %M wall-s %e" "$bin" run "$port" "$work"
echo "== curl --parallel --parallel-max 10 (same 2,000 requests)"
start=$(date +%s.%N)
/usr/bin/time -f "peak-rss-kib %M wall-s %e" curl --no-progress-meter --parallel --parallel-max 10 -K "$work/curl.cfg"
end=$(date +%s.%N)
echo "curl jobs/s $(echo "2000 / ($end - $start)" | bc -l | cut -c1-7)"

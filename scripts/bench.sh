#!/usr/bin/env bash
# Runs every benchmark of the build: each subject's benchmark programs under bench/, then
# the whole run of MRVAGENT on the big fixture. Usage: scripts/bench.sh [BUILD_FOLDER]
# (make bench passes it, after building with the benchmarks on).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "$root" && cd "${1:-build}" && pwd)"

if [ ! -d "$build/bench" ]; then
    echo "no benchmarks in $build: configure it with -DMRV_BENCHMARKS=ON and build" >&2
    exit 1
fi

# Programs the whole run drives with its own arguments; they do not run alone.
driven_by_the_whole_run=" db2lite_same_rows_bench e2e_many_rows_memory "

for folder in "$build"/bench/*/; do
    for program in "$folder"*; do
        [ -f "$program" ] && [ -x "$program" ] || continue
        [[ "$driven_by_the_whole_run" == *" $(basename "$program") "* ]] && continue
        echo "== $(basename "$(dirname "$program")")/$(basename "$program")"
        (cd "$folder" && "$program")
        echo
    done
done

echo "== e2e/whole run"
"$root/bench/e2e/e2e_whole_run.sh" "$build"

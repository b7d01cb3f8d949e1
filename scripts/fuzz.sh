#!/usr/bin/env bash
# Builds the fuzz targets (clang, libFuzzer, address and undefined-behaviour sanitizers) and
# runs each for FUZZ_SECONDS seconds (default 30) on its corpus: what earlier runs kept in
# BUILD/fuzz-corpus/TARGET, plus seeds written from the Access fixtures. FUZZ_TARGETS picks
# some of them by name (without "fuzz_"). A crash, a leak, a hang or a memory blow-up ends
# the script with the target's name and the input that caused it.
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${FUZZ_BUILD:-$root/build-fuzz}"
seconds="${FUZZ_SECONDS:-30}"
all_targets="table_definition properties page0_password rows long_values office_encryption open_read profile table_list jet_sql db2lite_sql"
targets="${FUZZ_TARGETS:-$all_targets}"

"$root/scripts/install-deps.sh" fuzz
if [ ! -f "$build/CMakeCache.txt" ]; then
    CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
        -DMRV_FUZZ=ON -DMRV_BENCHMARKS=OFF >/dev/null
fi
build_targets=(fuzz_seeds)
for t in $targets; do build_targets+=("fuzz_$t"); done
cmake --build "$build" -j "${JOBS:-$(nproc)}" --target "${build_targets[@]}" >/dev/null

seeds="$build/fuzz-seeds"
rm -rf "$seeds"
"$build/fuzz/fuzz_seeds" "$seeds" >/dev/null

# Inputs larger than the default 4096 bytes: definitions and property blobs spread over
# pages, whole pages with their selector byte, whole files.
max_len() {
    case "$1" in
        table_definition | properties) echo 65536 ;;
        rows | long_values) echo 4200 ;;
        open_read) echo 600000 ;;
        *) echo 4096 ;;
    esac
}

status=0
for t in $targets; do
    corpus="$build/fuzz-corpus/$t"
    artifacts="$build/fuzz-artifacts/$t/"
    mkdir -p "$corpus" "$artifacts" "$seeds/$t"
    log="$build/fuzz-artifacts/$t.log"
    set +e
    "$build/fuzz/fuzz_$t" "$corpus" "$seeds/$t" -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -max_len="$(max_len "$t")" -artifact_prefix="$artifacts" \
        -print_final_stats=1 -close_fd_mask=1 >"$log" 2>&1
    rc=$?
    set -e
    runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
    speed=$(sed -n 's/^stat::average_exec_per_sec: *//p' "$log")
    if [ "$rc" -eq 0 ]; then
        echo "fuzz_$t: ${runs:-?} inputs in ${seconds}s (${speed:-?}/s), no failure"
    else
        echo "fuzz_$t: FAILED (exit $rc) after ${runs:-?} inputs; see $log and $artifacts" >&2
        # What failed and where: the report from its first line, the stack's frames in our
        # code, and the input kept.
        grep -m1 -B3 -A2 -E "^==[0-9]+== ?ERROR|^ERROR:" "$log" >&2 || true
        grep -E "^ +#[0-9]+ .* (/[^ ]*)?/(src|db2lite|fuzz)/" "$log" | head -12 >&2 || true
        grep -m1 "Test unit written" "$log" >&2 || true
        status=1
    fi
done
exit $status

#!/usr/bin/env bash
# The whole run: MRVAGENT converting big.mdb's Facts (300,000 rows) into a fresh db2lite
# database, wall time and peak memory, median of 3; beside it mdb-export printing the
# same table and db2lite's raw array insert of as many rows. Peak memory is also taken for
# the same table created without rows (--tab_def): the two must be close, since memory
# must not grow with the rows. A run without indexes (--skip_idx) shows what the primary key
# and the index cost the database.
# Usage: bench/e2e/e2e_whole_run.sh BUILD_FOLDER
# Settings, from the environment: MRV_BENCH_PASSWORD (the benchmark database's user's
# password; a default below), MRV_FIXTURES_DIR (the Access fixtures, ../shared/fixtures).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "${1:?usage: $0 BUILD_FOLDER}" && pwd)"
fixtures="${MRV_FIXTURES_DIR:-$root/../shared/fixtures}"
big="$fixtures/access/big.mdb"
password="${MRV_BENCH_PASSWORD:-bench-pass-1}"
runs=3
rows=300000

agent="$build/src/agent/MRVAGENT"
db2lite="$build/db2lite/db2lite"
driver="$build/db2lite/libdb2lite.so"
insert_bench="$build/bench/db2lite/db2lite_insert_bench"
for program in "$agent" "$db2lite" "$driver"; do
    [ -e "$program" ] || { echo "missing $program: build it first" >&2; exit 1; }
done
[ -f "$big" ] || { echo "missing $big" >&2; exit 1; }

work="$build/bench-e2e"
rm -rf "$work"
mkdir -p "$work"
chmod 700 "$work"
echo Facts >"$work/tables.txt"
export ODBCSYSINI="$work" ODBCINI="$work/odbc.ini"

# A fresh database for each run, made outside the timing. The password hash uses few rounds:
# the benchmark measures the conversion, not the login.
fresh_database() {
    rm -f "$work/bench.db2lite" "$work/bench.db2lite-wal" "$work/bench.db2lite-shm"
    printf '%s\n' "$password" |
        "$db2lite" create "$work/bench.db2lite" --user BENCH --iterations 1000 >/dev/null
    "$db2lite" register MRVBENCH "$work/bench.db2lite" --dir "$work" --driver "$driver" >/dev/null
    (
        umask 077
        printf '[DB2 settings]\npassword=%s\nschema=BIG\nuser=BENCH\n' "$password" >"$work/bench.mrv"
    )
}

# Prints "seconds kilobytes" of one run of the command.
measure() {
    /usr/bin/time -f "%e %M" -o "$work/time.txt" "$@" >"$work/out.txt" 2>&1 || {
        cat "$work/out.txt" >&2
        return 1
    }
    cat "$work/time.txt"
}

median() { sort -n | sed -n "$(((runs + 1) / 2))p"; }

convert() {
    fresh_database
    (cd "$work" && measure "$agent" --profile="$work/bench.mrv" --src="$big" --dest=MRVBENCH \
        --tab_file="$work/tables.txt" "$@")
    if grep -q '^Error:' "$work/out.txt"; then
        echo "the conversion reported errors:" >&2
        cat "$work/out.txt" >&2
        exit 1
    fi
}

# The conversion $runs times with the arguments after the first, each run's "seconds KB"
# line into the file the first names.
convert_runs() {
    results=$1
    shift
    : >"$results"
    for _ in $(seq "$runs"); do
        convert "$@" >>"$results"
    done
}

convert_runs "$work/agent.txt"
agent_seconds=$(cut -d' ' -f1 "$work/agent.txt" | median)
agent_kb=$(cut -d' ' -f2 "$work/agent.txt" | median)
landed=$(printf '%s\nSELECT COUNT(*) FROM BIG."Facts";\n' "$password" |
    "$db2lite" sql MRVBENCH --user BENCH | awk '/^-+/ { getline; print $1; exit }')

convert_runs "$work/no_indexes.txt" --skip_idx
no_indexes_seconds=$(cut -d' ' -f1 "$work/no_indexes.txt" | median)

convert_runs "$work/definitions.txt" --tab_def
definitions_kb=$(cut -d' ' -f2 "$work/definitions.txt" | median)

: >"$work/export.txt"
for _ in $(seq "$runs"); do
    /usr/bin/time -f "%e %M" -o "$work/time.txt" mdb-export "$big" Facts >/dev/null
    cat "$work/time.txt" >>"$work/export.txt"
done
export_seconds=$(cut -d' ' -f1 "$work/export.txt" | median)

echo "MRVAGENT, big.mdb Facts ($rows rows) into db2lite, median of $runs:"
echo "  wall time      $agent_seconds s ($(awk -v s="$agent_seconds" -v r="$rows" \
    'BEGIN { printf "%d", r / s }') rows/s); rows that landed: $landed"
echo "  peak memory    $agent_kb KB (the table without rows: $definitions_kb KB)"
echo "  without the primary key and the index on Num (--skip_idx): $no_indexes_seconds s"
echo "mdb-export of the same table: $export_seconds s"
if [ -x "$insert_bench" ]; then
    echo "db2lite's raw insert of $rows rows:"
    "$insert_bench" "$rows" | sed 's/^/  /'
fi
echo "Goal: at most 1.5 s wall, peak memory that does not grow with the rows."

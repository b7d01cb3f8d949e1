#!/usr/bin/env bash
# The whole run: MRVAGENT converting big.mdb's Facts (300,000 rows) into a fresh db2lite
# database, wall time and peak memory, median of 5; after each run, db2lite's raw array
# insert of the very rows that landed (read back into arrays first, into a table of the same
# column types, with the primary key and the index the conversion made and without them), so
# that the two are measured side by side on the same machine at the same moment. Beside them mdb-export printing the same table. Peak memory is also
# taken for the same table created without rows (--tab_def), and for a source of 300,000 and
# of 3,000,000 rows (a query repeating Facts, made when the benchmark runs): memory must not
# grow with the rows. A run without indexes (--skip_idx), against the raw insert without
# keys, shows the same comparison without what the primary key and the index cost db2lite. Then the same conversion with 1 ms of simulated network delay on
# every round trip (db2lite's RoundTripDelay=), with arrays of 100 rows and of more, against
# the floor the round trips set.
# Usage: bench/e2e/e2e_whole_run.sh BUILD_FOLDER
# Settings, from the environment: MRV_BENCH_PASSWORD (the benchmark database's user's
# password; a default below), MRV_FIXTURES_DIR (the Access fixtures, ../shared/fixtures).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "${1:?usage: $0 BUILD_FOLDER}" && pwd)"
fixtures="${MRV_FIXTURES_DIR:-$root/../shared/fixtures}"
big="$fixtures/access/big.mdb"
password="${MRV_BENCH_PASSWORD:-bench-pass-1}"
runs=5
rows=300000

agent="$build/src/agent/MRVAGENT"
db2lite="$build/db2lite/db2lite"
driver="$build/db2lite/libdb2lite.so"
insert_bench="$build/bench/db2lite/db2lite_insert_bench"
same_rows_bench="$build/bench/db2lite/db2lite_same_rows_bench"
many_rows="$build/bench/e2e/e2e_many_rows_memory"
for program in "$agent" "$db2lite" "$driver" "$same_rows_bench" "$many_rows"; do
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
# the benchmark measures the conversion, not the login. $1: the simulated network's delay in
# milliseconds (0: none); $2: the array size (empty: the default).
fresh_database() {
    rm -f "$work/bench.db2lite" "$work/bench.db2lite-wal" "$work/bench.db2lite-shm"
    printf '%s\n' "$password" |
        "$db2lite" create "$work/bench.db2lite" --user BENCH --iterations 1000 >/dev/null
    "$db2lite" register MRVBENCH "$work/bench.db2lite" --dir "$work" --driver "$driver" >/dev/null
    if [ "${1:-0}" != 0 ]; then
        echo "RoundTripDelay=$1" >>"$work/odbc.ini"
    fi
    (
        umask 077
        printf '[DB2 settings]\npassword=%s\nschema=BIG\nuser=BENCH\n' "$password" >"$work/bench.mrv"
        if [ -n "${2:-}" ]; then
            printf 'array size=%s\n' "$2" >>"$work/bench.mrv"
        fi
    )
}

# Prints "seconds kilobytes processor-seconds" of one run of the command.
measure() {
    /usr/bin/time -f "%e %M %U %S" -o "$work/time.txt" "$@" >"$work/out.txt" 2>&1 || {
        cat "$work/out.txt" >&2
        return 1
    }
    awk '{ printf "%s %s %.2f\n", $1, $2, $3 + $4 }' "$work/time.txt"
}

median() { sort -n | sed -n "$(((runs + 1) / 2))p"; }

# One conversion; `delay` and `array` from the environment choose the network and the size.
convert() {
    fresh_database "${delay:-0}" "${array:-}"
    (cd "$work" && measure "$agent" --profile="$work/bench.mrv" --src="$big" --dest=MRVBENCH \
        --tab_file="$work/tables.txt" "$@")
    if grep -q '^Error:' "$work/out.txt"; then
        echo "the conversion reported errors:" >&2
        cat "$work/out.txt" >&2
        exit 1
    fi
}

# The conversion $runs times with the arguments after the first, each run's line into the
# file the first names.
convert_runs() {
    results=$1
    shift
    : >"$results"
    for _ in $(seq "$runs"); do
        convert "$@" >>"$results"
    done
}

landed_rows() {
    printf '%s\nSELECT COUNT(*) FROM BIG."%s";\n' "$password" "${1:-Facts}" |
        "$db2lite" sql MRVBENCH --user BENCH | awk '/^-+/ { getline; print $1; exit }'
}

# The agent and, after each of its runs, the raw insert of the rows it landed.
: >"$work/agent.txt"
: >"$work/raw.txt"
: >"$work/raw_keys.txt"
for _ in $(seq "$runs"); do
    convert >>"$work/agent.txt"
    printf '%s\n' "$password" | "$same_rows_bench" MRVBENCH BENCH BIG Facts 100 keys >>"$work/raw_keys.txt"
    printf '%s\n' "$password" | "$same_rows_bench" MRVBENCH BENCH BIG Facts >>"$work/raw.txt"
done
agent_seconds=$(cut -d' ' -f1 "$work/agent.txt" | median)
agent_kb=$(cut -d' ' -f2 "$work/agent.txt" | median)
agent_cpu=$(cut -d' ' -f3 "$work/agent.txt" | median)
raw_seconds=$(cut -d' ' -f1 "$work/raw.txt" | median)
raw_cpu=$(cut -d' ' -f2 "$work/raw.txt" | median)
raw_keys_seconds=$(cut -d' ' -f1 "$work/raw_keys.txt" | median)
raw_keys_cpu=$(cut -d' ' -f2 "$work/raw_keys.txt" | median)
landed=$(landed_rows)

convert_runs "$work/no_indexes.txt" --skip_idx
no_indexes_seconds=$(cut -d' ' -f1 "$work/no_indexes.txt" | median)
no_indexes_cpu=$(cut -d' ' -f3 "$work/no_indexes.txt" | median)

convert_runs "$work/definitions.txt" --tab_def
definitions_kb=$(cut -d' ' -f2 "$work/definitions.txt" | median)

: >"$work/export.txt"
for _ in $(seq "$runs"); do
    /usr/bin/time -f "%e %M" -o "$work/time.txt" mdb-export "$big" Facts >/dev/null
    cat "$work/time.txt" >>"$work/export.txt"
done
export_seconds=$(cut -d' ' -f1 "$work/export.txt" | median)

# Peak memory against the rows: a source of 300,000 and one of 3,000,000 rows.
many_rows_run() {
    fresh_database
    printf '%s\n' "$password" | (cd "$work" && "$many_rows" "$big" MRVBENCH BENCH BIG "$@")
}
read -r many_300k_rows many_300k_seconds many_300k_kb < <(many_rows_run 1)
read -r many_3m_rows many_3m_seconds many_3m_kb < <(many_rows_run 10)
# The same 300,000 rows with each array sent in turn by the reading thread.
read -r _ in_turn_seconds in_turn_kb < <(many_rows_run 1 100 in-turn)

# 1 ms of simulated network delay on every round trip: arrays of 100 rows and of more.
: >"$work/latency.txt"
for size in 100 1000 5000; do
    result=$(delay=1 array=$size convert)
    echo "$size $result $(landed_rows)" >>"$work/latency.txt"
done

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.2f", a / b }'; }

echo "MRVAGENT, big.mdb Facts ($rows rows) into db2lite, median of $runs:"
echo "  wall time      $agent_seconds s ($(awk -v s="$agent_seconds" -v r="$rows" \
    'BEGIN { printf "%d", r / s }') rows/s), processor $agent_cpu s; rows that landed: $landed"
echo "  db2lite's raw array insert of the same rows, up to its disconnection, after each run:"
echo "                 with the same primary key and index: $raw_keys_seconds s, processor $raw_keys_cpu s"
echo "                 without keys: $raw_seconds s, processor $raw_cpu s"
echo "  the agent against the raw insert with the same keys:" \
    "$(ratio "$agent_seconds" "$raw_keys_seconds") x (goal: at most 1.15)"
echo "  without the primary key and the index on Num (--skip_idx): $no_indexes_seconds s," \
    "processor $no_indexes_cpu s: $(ratio "$no_indexes_seconds" "$raw_seconds") x the raw insert without keys"
echo "  what the primary key and the index cost db2lite: $(ratio "$raw_keys_seconds" "$raw_seconds") x" \
    "the raw insert without keys"
echo "  peak memory    $agent_kb KB (the table without rows: $definitions_kb KB)"
echo "  peak memory against the rows (a query repeating Facts, no indexes):"
echo "                 $many_300k_rows rows: $many_300k_kb KB ($many_300k_seconds s);" \
    "$many_3m_rows rows: $many_3m_kb KB ($many_3m_seconds s)"
echo "                 the 300,000 rows with each array sent in turn (one thread):" \
    "$in_turn_seconds s, $in_turn_kb KB"
echo "  with 1 ms of delay on every round trip (floor: one round trip per array):"
while read -r size seconds kb cpu rows_landed; do
    round_trips=$(((rows + size - 1) / size))
    echo "    arrays of $size rows: $seconds s, processor $cpu s (floor $(awk -v n="$round_trips" \
        'BEGIN { printf "%.2f", n / 1000 }') s for $round_trips arrays), $kb KB;" \
        "rows that landed: $rows_landed"
done <"$work/latency.txt"
echo "mdb-export of the same table: $export_seconds s"
if [ -x "$insert_bench" ]; then
    echo "db2lite's raw insert of $rows rows of ten generated columns:"
    "$insert_bench" "$rows" | sed 's/^/  /'
fi
echo "Goal: at most 1.5 s wall, peak memory that does not grow with the rows."

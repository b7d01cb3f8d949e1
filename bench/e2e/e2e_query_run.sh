#!/usr/bin/env bash
# A query stored as a table: MRVAGENT running a join with grouping over big.mdb's Facts
# (300,000 rows joined with themselves on Num = ID, grouped by Small into 1,000 rows) into a
# fresh db2lite database; wall time and peak memory, median of 3. Beside it the plain copy
# of Facts, whose peak the query's should stay near: the query engine copies the columns a
# query reads once, and memory must not hold the database twice.
# Usage: bench/e2e/e2e_query_run.sh BUILD_FOLDER
# Settings, from the environment: MRV_BENCH_PASSWORD (the benchmark database's user's
# password; a default below), MRV_FIXTURES_DIR (the Access fixtures, ../shared/fixtures).
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)"
build="$(cd "${1:?usage: $0 BUILD_FOLDER}" && pwd)"
fixtures="${MRV_FIXTURES_DIR:-$root/../shared/fixtures}"
big="$fixtures/access/big.mdb"
password="${MRV_BENCH_PASSWORD:-bench-pass-1}"
runs=3

agent="$build/src/agent/MRVAGENT"
db2lite="$build/db2lite/db2lite"
driver="$build/db2lite/libdb2lite.so"
for program in "$agent" "$db2lite" "$driver"; do
    [ -e "$program" ] || { echo "missing $program: build it first" >&2; exit 1; }
done
[ -f "$big" ] || { echo "missing $big" >&2; exit 1; }

work="$build/bench-query"
rm -rf "$work"
mkdir -p "$work"
chmod 700 "$work"
export ODBCSYSINI="$work" ODBCINI="$work/odbc.ini"
query='SELECT f.Small, Count(*) AS Lines, Sum(g.Amount) AS Total, Max(f.Val) AS Highest FROM Facts AS f INNER JOIN Facts AS g ON f.Num = g.ID GROUP BY f.Small;'

# A fresh database for each run, made outside the timing; $1: the [Selected Tables] line.
fresh_database() {
    rm -f "$work/bench.db2lite" "$work/bench.db2lite-wal" "$work/bench.db2lite-shm"
    printf '%s\n' "$password" |
        "$db2lite" create "$work/bench.db2lite" --user BENCH --iterations 1000 >/dev/null
    "$db2lite" register MRVBENCH "$work/bench.db2lite" --dir "$work" --driver "$driver" >/dev/null
    (
        umask 077
        printf '[DB2 settings]\npassword=%s\nschema=BIG\nuser=BENCH\n\n[Selected Tables]\n%s\n' \
            "$password" "$1" >"$work/bench.mrv"
    )
}

# Prints "seconds kilobytes" of one conversion of the selection line $1.
convert() {
    fresh_database "$1"
    (cd "$work" && /usr/bin/time -f "%e %M" -o "$work/time.txt" "$agent" \
        --profile="$work/bench.mrv" --src="$big" --dest=MRVBENCH >"$work/out.txt" 2>&1) || {
        cat "$work/out.txt" >&2
        exit 1
    }
    if grep -q '^Error:' "$work/out.txt"; then
        echo "the conversion reported errors:" >&2
        cat "$work/out.txt" >&2
        exit 1
    fi
    cat "$work/time.txt"
}

median() { sort -n | sed -n "$(((runs + 1) / 2))p"; }

: >"$work/query.txt"
: >"$work/table.txt"
for _ in $(seq "$runs"); do
    convert "Totals=$query" >>"$work/query.txt"
    convert "Facts" >>"$work/table.txt"
done
landed=$(convert "Totals=$query" >/dev/null &&
    printf '%s\nSELECT COUNT(*) FROM BIG."Totals";\n' "$password" |
    "$db2lite" sql MRVBENCH --user BENCH | awk '/^-+/ { getline; print $1; exit }')

echo "MRVAGENT, a join with grouping over big.mdb Facts (300000 rows), median of $runs:"
echo "  $query"
echo "  wall time      $(cut -d' ' -f1 "$work/query.txt" | median) s; rows that landed: $landed"
echo "  peak memory    $(cut -d' ' -f2 "$work/query.txt" | median) KB"
echo "the plain copy of Facts: $(cut -d' ' -f1 "$work/table.txt" | median) s," \
    "$(cut -d' ' -f2 "$work/table.txt" | median) KB"

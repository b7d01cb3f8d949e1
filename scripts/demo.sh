#!/usr/bin/env bash
# Converts the bundled sample Access database into a fresh local db2lite database with
# MRVAGENT, then prints the tables that landed and their row counts, read back through the
# ODBC driver. Usage: scripts/demo.sh [BUILD_FOLDER]   (make demo passes it)
#
# Settings, from the environment:
#   MRV_DEMO_PASSWORD  password of the demo database's user (default below)
#   MRV_DEMO_USER      that user (default DEMO)
#   MRV_DEMO_SCHEMA    the DB2 schema the tables go into (default VELO)
set -euo pipefail

root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="$(cd "$root" && mkdir -p "${1:-build}" && cd "${1:-build}" && pwd)"
demo_password="${MRV_DEMO_PASSWORD:-velo-demo-2024}"
demo_user="${MRV_DEMO_USER:-DEMO}"
demo_schema="${MRV_DEMO_SCHEMA:-VELO}"
dsn=MRVDEMO

# Only what the demo runs is built, not the tests, so that a first run is quick.
"$root/scripts/install-deps.sh"
if [ ! -f "$build/CMakeCache.txt" ]; then
    cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo
fi
echo "== Building the agent, the db2lite driver and its command"
cmake --build "$build" --target MRVAGENT db2lite db2lite_driver -j "$(nproc)" >/dev/null

agent="$build/src/agent/MRVAGENT"
db2lite="$build/db2lite/db2lite"
driver="$build/db2lite/libdb2lite.so"

# A fresh database every time, so that the demo can run again.
demo="$build/demo"
rm -rf "$demo"
mkdir -p "$demo/odbc"
chmod 700 "$demo"

echo "== Creating the db2lite database $demo/velo.db2lite (user $demo_user)"
printf '%s\n' "$demo_password" |
    "$db2lite" create "$demo/velo.db2lite" --user "$demo_user" >/dev/null
"$db2lite" register "$dsn" "$demo/velo.db2lite" --dir "$demo/odbc" --driver "$driver" >/dev/null
# unixODBC finds the data source here, not in the system's configuration.
export ODBCSYSINI="$demo/odbc" ODBCINI="$demo/odbc/odbc.ini"

cp "$root/samples/demo.mdb" "$demo/demo.mdb"
mdb-tables -1 "$demo/demo.mdb" >"$demo/tables.txt"

# The DB2 password goes in a profile readable by its owner only, not on the command line
# where other users could see it in the process list.
profile="$demo/demo.mrv"
(
    umask 077
    cat >"$profile" <<EOF
[DB2 settings]
password=$demo_password
schema=$demo_schema
user=$demo_user

[Generic settings]
dest=$dsn
mode=0
only definitions=0
skip indexes=0
src=$demo/demo.mdb
EOF
)

echo "== Converting $demo/demo.mdb into schema $demo_schema of $dsn"
(cd "$demo" && "$agent" --profile="$profile" --tab_file="$demo/tables.txt" \
    --logfile="$demo/MRVAGENT.log")

# Runs SQL statements (one per line, each ending with ";") through the driver.
run_sql() {
    { printf '%s\n' "$demo_password"; cat; } | "$db2lite" sql "$dsn" --user "$demo_user"
}

# The table names: the lines between the dashes under the heading and the blank line after.
mapfile -t tables < <(
    echo "SELECT TABNAME FROM SYSCAT.TABLES WHERE TABSCHEMA = '$demo_schema' ORDER BY TABNAME;" |
        run_sql | awk '/^-+ *$/ { listing = 1; next } listing && NF == 0 { exit } listing' |
        sed 's/ *$//'
)
if [ ${#tables[@]} -eq 0 ]; then
    echo "No table landed in schema $demo_schema." >&2
    exit 1
fi

echo "== What landed in $demo_schema, read back through the driver"
query=""
for table in "${tables[@]}"; do
    [ -n "$query" ] && query+=" UNION ALL "
    quoted="${table//\"/\"\"}"
    literal="${table//\'/\'\'}"
    query+="SELECT CAST('$literal' AS VARCHAR(128)) AS TABLE_NAME, COUNT(*) AS ROW_COUNT"
    query+=" FROM \"$demo_schema\".\"$quoted\""
done
echo "$query;" | run_sql
echo "Trace of the run: $demo/MRVAGENT.log"

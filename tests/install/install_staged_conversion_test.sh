#!/usr/bin/env bash
# Installs the build into a staging folder with DESTDIR, as a package build does, and uses it
# from there: the staged db2lite creates a database and registers it with the staged driver
# (in an odbcinst.ini/odbc.ini of this test, through ODBCSYSINI/ODBCINI, so no root is
# needed), and the staged MRVAGENT converts a fixture into it. Nothing installed may name a
# path of the build machine (checked unless CHECK_PATHS is "no", for sanitizer builds).
# Usage: install_staged_conversion_test.sh BUILD SOURCE FIXTURE.mdb ODBC_DRIVER_DIR [CHECK_PATHS]
set -euo pipefail

build=$1
source=$2
fixture=$3
odbcdir=$4
check_paths=${5:-yes}

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
stage=$work/stage
usr=$stage/usr

DESTDIR=$stage cmake --install "$build" --prefix /usr --strip >"$work/install.log" ||
    { cat "$work/install.log" >&2; fail "cmake --install"; }

for file in bin/MRVAGENT bin/db2lite "$odbcdir/libdb2lite.so" \
    share/man/man1/MRVAGENT.1.gz share/man/man1/db2lite.1.gz \
    share/bash-completion/completions/MRVAGENT share/bash-completion/completions/db2lite \
    share/doc/mervane-agent/copyright share/doc/mervane-agent/changelog.gz \
    share/doc/db2lite/copyright share/doc/db2lite/changelog.gz; do
    [ -f "$usr/$file" ] || fail "$file is not installed"
done

# The wizard's desktop integration, once the wizard is built: a desktop that reads these files
# lists the wizard, shows its icon and opens .mrv profiles with it.
if [ -f "$usr/bin/mervane" ]; then
    for file in share/man/man1/mervane.1.gz share/applications/com.quillmark.mervane.desktop \
        share/metainfo/com.quillmark.mervane.metainfo.xml share/mime/packages/mervane-profile.xml \
        share/mervane/help/mervane.html share/doc/mervane/copyright; do
        [ -f "$usr/$file" ] || fail "$file is not installed"
    done
    ls "$usr"/share/icons/hicolor/*/apps/mervane.* >/dev/null 2>&1 || fail "no icon installed"
    grep -q '^MimeType=application/x-mervane-profile;$' \
        "$usr/share/applications/com.quillmark.mervane.desktop" || fail "the desktop entry opens no profile"
    if command -v desktop-file-validate >/dev/null; then
        desktop-file-validate "$usr/share/applications/com.quillmark.mervane.desktop" ||
            fail "desktop entry"
    fi
    if command -v appstreamcli >/dev/null; then
        appstreamcli validate --no-net "$usr/share/metainfo/com.quillmark.mervane.metainfo.xml" \
            >"$work/appstream.log" 2>&1 || { cat "$work/appstream.log" >&2; fail "metainfo"; }
    fi
    if command -v update-mime-database >/dev/null; then
        cp -r "$usr/share/mime" "$work/mime"
        update-mime-database "$work/mime" >/dev/null 2>&1 && grep -q 'application/x-mervane-profile' "$work/mime/globs2" ||
            fail "the MIME type does not claim *.mrv"
    fi
fi

# Paths of the build machine: the source tree (the build tree is inside it) and the build tree.
if [ "$check_paths" != no ] && leaks=$(grep -rlaF -e "$source" -e "$build" "$stage"); then
    fail "installed files name the build machine's folders: $leaks"
fi

# The manual pages render without a warning of groff.
if command -v man >/dev/null; then
    for page in "$usr"/share/man/man1/*.1.gz; do
        warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
        [ -z "$warnings" ] || fail "$(basename "$page"): $warnings"
    done
fi

# The programs run from the stage with a clean environment: no library path, no build tree.
run() {
    env -i PATH=/usr/bin:/bin HOME="$work/home" LC_ALL=C.UTF-8 \
        ODBCSYSINI="$work/odbc" ODBCINI="$work/odbc/odbc.ini" "$@"
}
mkdir -p "$work/home" "$work/odbc" "$work/run"

banner=$(run "$usr/bin/MRVAGENT" --help 2>&1 | head -n 1) || true
version=$(sed -n 's/^mervane (\([^)]*\)).*/\1/p' "$source/CHANGELOG" | head -n 1)
[[ $banner == *"version ${version%.*} "* ]] || fail "the banner does not name ${version%.*}: $banner"

password=$(head -c 18 /dev/urandom | base64)
printf '%s\n' "$password" |
    run "$usr/bin/db2lite" create "$work/rows.db2lite" --user TESTER --iterations 1000 ||
    fail "db2lite create"
# Without --driver the staged command must find the staged driver, not one of the build.
run "$usr/bin/db2lite" register STAGED "$work/rows.db2lite" --dir "$work/odbc" ||
    fail "db2lite register"
expected_driver=$(realpath "$usr/$odbcdir/libdb2lite.so")
grep -qxF "Driver=$expected_driver" "$work/odbc/odbcinst.ini" ||
    fail "the registered driver is not the staged one: $(grep Driver "$work/odbc/odbcinst.ini")"

mdb-tables -1 "$fixture" >"$work/run/tables.txt"
(
    umask 077
    printf '[DB2 settings]\nuser=TESTER\npassword=%s\nschema=STAGED\n' "$password" \
        >"$work/run/staged.mrv"
)
(cd "$work/run" && run "$usr/bin/MRVAGENT" --src="$fixture" --dest=STAGED \
    --profile="$work/run/staged.mrv" --tab_file="$work/run/tables.txt") >"$work/agent.out" 2>&1 ||
    { cat "$work/agent.out" >&2; fail "MRVAGENT exited with $?"; }

# Every table with every row, read back through the staged driver.
declare -A rows=([T250]=250 [T100]=100 [T101]=101 [EmptyIdentity]=0 [Empty]=0 [Gaps]=4)
query=""
for table in "${!rows[@]}"; do
    [ -n "$query" ] && query+=" UNION ALL "
    query+="SELECT CAST('$table' AS VARCHAR(20)) AS T, COUNT(*) AS N FROM STAGED.\"$table\""
done
printf '%s\n%s ORDER BY 1;\n' "$password" "$query" |
    run "$usr/bin/db2lite" sql STAGED --user TESTER >"$work/counts.out" 2>&1 ||
    { cat "$work/counts.out" >&2; fail "reading back"; }
for table in "${!rows[@]}"; do
    grep -qE "^$table +${rows[$table]} *\$" "$work/counts.out" ||
        { cat "$work/agent.out" "$work/counts.out" >&2; fail "$table does not hold ${rows[$table]} rows"; }
done
echo "staged installation converted $(basename "$fixture"): ${#rows[@]} tables"

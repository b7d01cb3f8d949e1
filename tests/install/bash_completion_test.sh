#!/usr/bin/env bash
# The bash completion of MRVAGENT and db2lite, driven as bash drives it: the words of a
# command line as readline splits them (an "=" is a word of its own), the completion
# function called, its answers compared with what a user should be offered.
# Usage: bash_completion_test.sh /usr/share/bash-completion/bash_completion COMPLETION_DIR
set -uo pipefail

# shellcheck disable=SC1090
source "$1"
# shellcheck disable=SC1091
source "$2/MRVAGENT"
# shellcheck disable=SC1091
source "$2/db2lite"

# Outside readline there is no completion to set options of; what is asked for does not matter.
compopt() { :; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir "$work/files" "$work/files/sub"
touch "$work/files/"{north.mdb,south.accdb,notes.txt,north.mrv,system.mdw,libdb2lite.so}
printf '[ONE]\nDriver=x\n\n[TWO]\nDriver=x\n' >"$work/odbc.ini"
export ODBCSYSINI=$work ODBCINI=$work/odbc.ini
cd "$work/files" || exit 1

failures=0
# expect FUNCTION "EXPECTED OFFERS (sorted, space-separated)" WORD...
expect() {
    local function=$1 expected=$2
    shift 2
    COMP_WORDS=("$@")
    COMP_CWORD=$((${#COMP_WORDS[@]} - 1))
    # The line as typed: readline makes a word of an "=", with no blank around it.
    local word previous=""
    COMP_LINE=""
    for word in "${COMP_WORDS[@]}"; do
        if [ -n "$COMP_LINE" ] && [ "$word" != "=" ] && [ "$previous" != "=" ]; then
            COMP_LINE+=" "
        fi
        COMP_LINE+=$word
        previous=$word
    done
    COMP_POINT=${#COMP_LINE}
    COMPREPLY=()
    "$function" "${COMP_WORDS[0]}" "${COMP_WORDS[COMP_CWORD]}" "${COMP_WORDS[COMP_CWORD - 1]}"
    local got
    got=$(printf '%s\n' "${COMPREPLY[@]}" | sed '/^$/d' | sort | tr '\n' ' ' | sed 's/ $//')
    if [ "$got" != "$expected" ]; then
        echo "FAIL: '${COMP_WORDS[*]}' offers '$got', expected '$expected'" >&2
        failures=$((failures + 1))
    fi
}

expect _MRVAGENT "--skip_idx" MRVAGENT --sk
expect _MRVAGENT "--mode=" MRVAGENT --mo
expect _MRVAGENT "--tab_def --tab_file=" MRVAGENT --src = north.mdb --tab
expect _MRVAGENT "0 1 2 3" MRVAGENT --mode = ""
expect _MRVAGENT "2" MRVAGENT --mode = 2
expect _MRVAGENT "north.mdb south.accdb sub" MRVAGENT --src = ""
expect _MRVAGENT "north.mrv sub" MRVAGENT --profile = ""
expect _MRVAGENT "sub system.mdw" MRVAGENT --sysdb = ""
expect _MRVAGENT "ONE TWO" MRVAGENT --dest = ""
expect _MRVAGENT "" MRVAGENT --pswd = ""

expect _db2lite "--help adduser create register sql" db2lite ""
expect _db2lite "register" db2lite reg
expect _db2lite "--iterations --user" db2lite create new.db --
expect _db2lite "libdb2lite.so sub" db2lite register DSN new.db --driver ""
expect _db2lite "--dir --driver --statement-log" db2lite register DSN new.db ""
expect _db2lite "sub" db2lite register DSN new.db --dir ""
expect _db2lite "ONE TWO" db2lite sql ""
expect _db2lite "--user" db2lite sql ONE ""

[ "$failures" -eq 0 ] || exit 1
echo "completion offers as expected"

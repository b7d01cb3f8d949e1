#!/usr/bin/env bash
# clang-tidy with the checks of .clang-tidy over the code of src/ and db2lite/, warnings as
# errors. Usage: scripts/tidy.sh BUILD_FOLDER [--all]. Without --all only the files that
# differ from the branch main (committed or not) are checked, which is what a change needs
# and takes seconds; --all checks the whole tree (minutes on two cores).
set -euo pipefail
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$(cd "${1:?usage: scripts/tidy.sh BUILD_FOLDER [--all]}" && pwd)"
cd "$root"
if [ ! -f "$build/compile_commands.json" ]; then
    echo "no compile_commands.json in $build: configure it with CMake first" >&2
    exit 1
fi
if [ "${2:-}" = "--all" ]; then
    mapfile -t files < <(find src db2lite -name '*.cpp' | sort)
else
    # The branch's changes against main (origin/main in a clone that has no local main); on
    # main itself that is nothing.
    base="$(git merge-base HEAD main 2>/dev/null || git merge-base HEAD origin/main 2>/dev/null ||
            git rev-parse HEAD)"
    mapfile -t files < <({ git diff --name-only --diff-filter=AMR "$base" -- src db2lite
                           git ls-files --others --exclude-standard -- src db2lite; } |
                         grep -E '\.cpp$' | sort -u)
fi
# Files the build does not compile (the wizard without Qt) have no compile command: skip them.
checked=()
for file in "${files[@]}"; do
    if grep -q "\"file\": \"$root/$file\"" "$build/compile_commands.json"; then
        checked+=("$file")
    fi
done
[ ${#checked[@]} -eq 0 ] && { echo "tidy: nothing to check"; exit 0; }
echo "tidy: ${#checked[@]} file(s)"
# GCC's own warning options are unknown to clang: they are not the check's business.
printf '%s\0' "${checked[@]}" |
    xargs -0 -n 8 -P "$(nproc)" clang-tidy -p "$build" --quiet --extra-arg=-Wno-unknown-warning-option

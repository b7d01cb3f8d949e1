#!/usr/bin/env bash
# Files and lines of code per folder of src/ and db2lite/ (and tests/ with --tests), the files
# directly in each folder only. A folder over 30 files or 4,000 lines is marked: it wants
# subfolders by purpose.
set -euo pipefail
cd "$(dirname "$0")/.."
roots=(src db2lite)
[ "${1:-}" = "--tests" ] && roots+=(tests)
printf '%-34s %6s %7s\n' folder files lines
find "${roots[@]}" -type d | sort | while read -r dir; do
    mapfile -t files < <(find "$dir" -maxdepth 1 -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.in' \) | sort)
    [ "${#files[@]}" -eq 0 ] && continue
    lines=$(cat "${files[@]}" | wc -l)
    mark=""
    if [ "${#files[@]}" -gt 30 ] || [ "$lines" -gt 4000 ]; then mark="  <- over the limit"; fi
    printf '%-34s %6d %7d%s\n' "$dir" "${#files[@]}" "$lines" "$mark"
done

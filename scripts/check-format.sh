#!/usr/bin/env bash
# Fails when a source file of the tree is not formatted as .clang-format says; `make format`
# mends them. Usage: scripts/check-format.sh (from anywhere).
set -euo pipefail
cd "$(dirname "$0")/.."
find src db2lite tests bench fuzz \( -name '*.cpp' -o -name '*.h' \) -print0 |
    xargs -0 clang-format --dry-run -Werror

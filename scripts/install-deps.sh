#!/usr/bin/env bash
# Installs the Debian 12 packages the build, the tests and the demo need, when they are missing.
set -euo pipefail

packages=(
    build-essential cmake pkg-config make
    libicu-dev             # locale character set, case-insensitive comparison, date parsing
    libsqlite3-dev         # db2lite storage and Jet SQL queries
    mdbtools               # mdb-export, the benchmarks' yardstick; mdb-tables in the demo and install tests
    unixodbc-dev unixodbc  # the ODBC driver manager between the program and DB2 (or db2lite); isql
    googletest libgtest-dev libgmock-dev libbenchmark-dev
    nlohmann-json3-dev     # tests read the fixtures' JSON manifests
    libssl-dev             # salted password hashes in db2lite (PBKDF2); Office encryption of .accdb files
    libxml2-dev            # the XML descriptor of an .accdb's agile encryption
    bash-completion        # the tests of the completion scripts load its helpers
    file                   # make package: CPack finds the binaries whose library dependencies it reads
    clang-format clang-tidy  # the tree's format and tidy checks
    qt6-base-dev qt6-base-dev-tools  # the wizard's widgets, its tests (Qt Test) and moc
    qt6-svg-dev            # the wizard's artwork is drawn from SVG (libqt6svg6-dev is only a name it provides)
    qtkeychain-qt6-dev     # the wizard keeps the DB2 password in the desktop keyring
    xvfb xauth imagemagick # scripts/screenshots.sh shows the wizard in a virtual screen
)
# `install-deps.sh fuzz`: the fuzz targets also need clang with libFuzzer and its sanitizers.
if [ "${1:-}" = fuzz ]; then
    packages+=(clang libclang-rt-14-dev)
fi

missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
        missing+=("$p")
    fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

echo "Installing: ${missing[*]}"
sudo_cmd=()
[ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
"${sudo_cmd[@]}" apt-get update
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y --no-install-recommends "${missing[@]}"

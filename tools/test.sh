#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup-deps.sh --tests
# Mozc's server refuses to run as root: as root, the tests run it, and the
# program typed into, as this unprivileged user.
if [ "$(id -u)" -eq 0 ] && ! id vopa-im >/dev/null 2>&1; then
  useradd -M -s /usr/sbin/nologin vopa-im
fi
tools/build.sh
cd build
ctest --output-on-failure -j "$(nproc)" "$@"

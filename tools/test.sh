#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup-deps.sh --tests
# Mozc's server refuses to run as root: as root, the tests run it, and the
# program typed into, as this unprivileged user.
# It must reach the build: a folder above it that others may not pass
# (a clone under root's home) is opened to that user alone, to pass only.
if [ "$(id -u)" -eq 0 ]; then
  id vopa-im >/dev/null 2>&1 || useradd -M -s /usr/sbin/nologin vopa-im
  folder=$PWD
  while [ "$folder" != / ]; do
    if ! runuser -u vopa-im -- test -x "$folder"; then
      setfacl -m u:vopa-im:x "$folder" ||
        echo "vopa-im cannot pass $folder: the Mozc tests will skip" >&2
    fi
    folder=$(dirname "$folder")
  done
fi
tools/build.sh
cd build
ctest --output-on-failure -j "$(nproc)" "$@"

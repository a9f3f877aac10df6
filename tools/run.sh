#!/usr/bin/env bash
# Installs what is missing, builds, and starts the main program.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/setup-deps.sh
tools/build.sh
exec build/bin/vopa "$@"

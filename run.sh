#!/usr/bin/env bash
# Builds and runs the app against a local development backend.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
kivo_install_deps
kivo_build release
bin=build/release/bin
if [ -x "$bin/kivo" ]; then
  exec scripts/run_app.sh "$@"
fi
exec "$bin/kivo-demo" "$@"

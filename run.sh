#!/usr/bin/env bash
# Builds and runs the app against a local development backend.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
kivo_install_deps
# The app and the development backend; tests and benchmarks are built by their own commands.
cmake --preset release >/dev/null
cmake --build --preset release --target kivo kivo-server -- -j"${KIVO_JOBS:-$(nproc)}"
exec scripts/run_app.sh "$@"

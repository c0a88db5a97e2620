#!/usr/bin/env bash
# Builds everything with sanitizers and runs every test through ctest.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
kivo_install_deps
kivo_build dev -DKIVO_STRICT_SOURCES=ON
ctest --preset dev -j"${KIVO_JOBS:-$(nproc)}" "$@"

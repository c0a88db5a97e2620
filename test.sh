#!/usr/bin/env bash
# Builds everything with sanitizers and runs every test through ctest.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh
kivo_install_deps
# Every C++ file is formatted with the repository's .clang-format.
scripts/check_format.sh
# Benchmarks are built by the release preset when measuring; the test run skips them.
kivo_build dev -DKIVO_STRICT_SOURCES=ON -DKIVO_BUILD_BENCH=OFF
ctest --preset dev -j"${KIVO_JOBS:-$(nproc)}" "$@"

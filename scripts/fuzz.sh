#!/usr/bin/env bash
# Runs the fuzz targets with libFuzzer, outside CI: builds the "fuzz" preset (clang 14) into
# build/fuzz, then runs each target for SECONDS, one core each, up to KIVO_FUZZ_JOBS targets
# at once (default 1). New inputs go to build/fuzz/corpus/<target>/ (seeded from
# fuzz/corpus/<target>/); crashes, leaks and time-outs to build/fuzz/findings/<target>/; the
# log of each run, with its executions per second, to build/fuzz/logs/<target>.log.
#
#   scripts/fuzz.sh 600                      # every target for ten minutes, one after another
#   KIVO_FUZZ_JOBS=3 scripts/fuzz.sh 600 layout image_header
#
# A finding, once fixed, is copied into fuzz/corpus/<target>/ so the test build replays it.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh
kivo_install_packages "${kivo_fuzz_packages[@]}"

seconds=${1:-600}
shift || true
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz -- -j"${KIVO_JOBS:-$(nproc)}"

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
  for f in build/fuzz/bin/*_fuzz; do targets+=("$(basename "$f" _fuzz)"); done
fi

run_one() {
  local t=$1
  mkdir -p "build/fuzz/corpus/$t" "build/fuzz/findings/$t" build/fuzz/logs
  local seeds=()
  [ -d "fuzz/corpus/$t" ] && seeds+=("fuzz/corpus/$t")
  "build/fuzz/bin/${t}_fuzz" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -print_final_stats=1 -artifact_prefix="build/fuzz/findings/$t/" \
    "build/fuzz/corpus/$t" "${seeds[@]}" >"build/fuzz/logs/$t.log" 2>&1 || true
  local runs speed found
  runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "build/fuzz/logs/$t.log" | grep -o '[0-9]*$' || echo "?")
  speed=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "build/fuzz/logs/$t.log" | grep -o '[0-9]*$' || echo "?")
  found=$(find "build/fuzz/findings/$t" -type f | wc -l)
  echo "$t: ${runs} executions, ${speed} per second, ${found} finding(s) in build/fuzz/findings/$t"
}

jobs=${KIVO_FUZZ_JOBS:-1}
for t in "${targets[@]}"; do
  while [ "$(jobs -rp | wc -l)" -ge "$jobs" ]; do wait -n || true; done
  run_one "$t" &
done
wait

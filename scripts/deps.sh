#!/usr/bin/env bash
# Installs the Debian packages the build needs when any is missing. Sourced by run.sh and test.sh.
kivo_packages=(
  build-essential cmake ninja-build pkg-config git
  libsdl2-dev libsdl2-ttf-dev libsdl2-image-dev libsdl2-mixer-dev
  libbox2d-dev libfribidi-dev libcurl4-openssl-dev libsqlite3-dev libpng-dev libjpeg-dev
  nlohmann-json3-dev libcpp-httplib-dev libsodium-dev libstb-dev
  libgtest-dev libgmock-dev libbenchmark-dev
  fonts-dejavu-core librsvg2-bin sox curl xvfb xauth clang-format
  libwebkit2gtk-4.1-dev libwebkit2gtk-4.1-0
)

# Only scripts/fuzz.sh needs these: clang 14 and its libFuzzer runtime. The runtime is only
# recommended by clang-14, and installs skip recommended packages, so it is named here.
kivo_fuzz_packages=(clang-14 libclang-rt-14-dev)

# Only bench/whole_process/run.py needs these: its references and its load generator.
kivo_bench_packages=(curl wrk time)

kivo_install_deps() {
  kivo_install_packages "${kivo_packages[@]}"
}

# kivo_install_packages PACKAGE...: installs those of the packages that are missing.
kivo_install_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing missing packages: ${missing[*]}"
  local sudo=""
  [ "$(id -u)" -ne 0 ] && sudo="sudo"
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -qq
  $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# kivo_build PRESET [CMAKE ARGS...]: configure (quick when already done), then build.
kivo_build() {
  local preset=$1
  shift
  # A full sanitizer build takes about 6 GB; a full disk otherwise shows up as a compiler's
  # "No space left on device" halfway through.
  local free_kb
  free_kb=$(df -Pk . | awk 'NR == 2 {print $4}')
  if [ -n "$free_kb" ] && [ "$free_kb" -lt 7000000 ]; then
    echo "warning: only $((free_kb / 1024)) MB free here; a full build with sanitizers needs about 6 GB" >&2
  fi
  cmake --preset "$preset" "$@" >/dev/null
  cmake --build --preset "$preset" -- -j"${KIVO_JOBS:-$(nproc)}"
}

#!/usr/bin/env bash
# Synthesises the tap game's sounds with sox into assets/audio/ (the click is shared, see
# make_sounds.sh). The results are committed.
set -euo pipefail
out=${1:-"$(cd "$(dirname "$0")/../.." && pwd)/assets/audio"}
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fmt=(-r 22050 -c 1 -b 16)

# The execution: a lever pull, a falling then rising chirp.
sox -n "${fmt[@]}" "$tmp/e0.wav" synth 0.08 square 220 fade q 0.002 0.08 0.03 gain -14
sox -n "${fmt[@]}" "$tmp/e1.wav" synth 0.22 sine 440:1320 fade q 0.005 0.22 0.08 gain -8
sox "$tmp/e0.wav" "$tmp/e1.wav" "$out/tikko_execute.wav"
# One tap of a spree, short enough to loop quickly.
sox -n "${fmt[@]}" "$out/tikko_tap.wav" synth 0.09 triangle 880 fade q 0.002 0.09 0.05 gain -10
# The theme: a four-bar arpeggio that loops.
parts=()
i=0
for f in 392 494 587 494 440 523 659 523 392 494 587 784 659 587 494 440; do
  sox -n "${fmt[@]}" "$tmp/t$i.wav" synth 0.25 sine "$f" fade q 0.01 0.25 0.08 gain -14
  parts+=("$tmp/t$i.wav")
  i=$((i + 1))
done
sox "${parts[@]}" "$out/tikko_theme.wav"

#!/usr/bin/env bash
# Synthesises the quiz's own sounds with sox into assets/audio/ (the answer and click sounds
# are shared with the other games, see make_sounds.sh). The results are committed.
set -euo pipefail
out=${1:-"$(cd "$(dirname "$0")/../.." && pwd)/assets/audio"}
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fmt=(-r 22050 -c 1 -b 16)

# Quiz won: a rising major arpeggio.
parts=()
i=0
for f in 523 659 784 1047; do
  sox -n "${fmt[@]}" "$tmp/w$i.wav" synth 0.14 sine "$f" fade q 0.005 0.14 0.06 gain -6
  parts+=("$tmp/w$i.wav")
  i=$((i + 1))
done
sox "${parts[@]}" "$out/quiz_won.wav"
# A power-up: a quick upward sweep.
sox -n "${fmt[@]}" "$out/quiz_powerup.wav" synth 0.25 sine 500-1500 fade q 0.01 0.25 0.1 gain -8
# Points added: two short bright ticks.
sox -n "${fmt[@]}" "$tmp/s1.wav" synth 0.05 triangle 1760 gain -10
sox -n "${fmt[@]}" "$tmp/s2.wav" synth 0.09 triangle 2093 fade q 0 0.09 0.07 gain -10
sox "$tmp/s1.wav" "$tmp/s2.wav" "$out/quiz_score.wav"
# The next quiz: a soft two-note chime.
sox -n "${fmt[@]}" "$tmp/n1.wav" synth 0.12 sine 784 fade q 0.005 0.12 0.05 gain -8
sox -n "${fmt[@]}" "$tmp/n2.wav" synth 0.2 sine 1175 fade q 0.005 0.2 0.15 gain -8
sox "$tmp/n1.wav" "$tmp/n2.wav" "$out/quiz_next.wav"

#!/usr/bin/env bash
# Synthesises the game's short sounds with sox into assets/audio/. The results are committed
# (a few tens of kilobytes); run again only to change a sound.
set -euo pipefail
out=${1:-"$(cd "$(dirname "$0")/../.." && pwd)/assets/audio"}
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fmt=(-r 22050 -c 1 -b 16)

sox -n "${fmt[@]}" "$out/click.wav" synth 0.05 sine 1400 fade q 0.002 0.05 0.04 gain -6
sox -n "${fmt[@]}" "$tmp/c1.wav" synth 0.12 sine 660 fade q 0.005 0.12 0.03
sox -n "${fmt[@]}" "$tmp/c2.wav" synth 0.22 sine 990 fade q 0.005 0.22 0.12
sox "$tmp/c1.wav" "$tmp/c2.wav" "$out/correct_answer.wav" gain -4
sox -n "${fmt[@]}" "$out/wrong_answer.wav" synth 0.4 square 240-140 fade q 0.01 0.4 0.15 gain -14
sox -n "${fmt[@]}" "$tmp/k1.wav" synth 0.07 square 988 gain -14
sox -n "${fmt[@]}" "$tmp/k2.wav" synth 0.18 square 1319 fade q 0 0.18 0.15 gain -14
sox "$tmp/k1.wav" "$tmp/k2.wav" "$out/coin.wav"
sox -n "${fmt[@]}" "$out/jump.wav" synth 0.2 square 300-760 fade q 0.005 0.2 0.08 gain -16

# Four bars of a soft arpeggio, 4 seconds, seamless when looped (every note fades to zero).
notes=(262 330 392 523 220 262 330 440 175 220 262 349 196 247 294 392)
parts=()
i=0
for f in "${notes[@]}"; do
  sox -n "${fmt[@]}" "$tmp/n$i.wav" synth 0.25 sine "$f" sine "$((f * 2))" remix 1,2 \
    fade q 0.01 0.25 0.2 gain -12
  parts+=("$tmp/n$i.wav")
  i=$((i + 1))
done
sox "${parts[@]}" "$tmp/loop.wav"
sox "$tmp/loop.wav" -C 0 "$out/music_loop.ogg"
ls -l "$out"

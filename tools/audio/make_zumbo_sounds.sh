#!/usr/bin/env bash
# Synthesises the platformer's sounds with sox into assets/audio/zumbo/. Each file is named
# after the sound record that plays it (the records take their clips' names). The results are
# committed; run again only to change a sound.
set -euo pipefail
out=${1:-"$(cd "$(dirname "$0")/../.." && pwd)/assets/audio/zumbo"}
mkdir -p "$out"
tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
fmt=(-r 22050 -c 1 -b 16)
s() { sox -n "${fmt[@]}" "$out/$1.wav" synth "${@:2}"; }

s "square btn click" 0.05 square 1200 fade q 0.002 0.05 0.04 gain -16
s "collectible" 0.15 sine 1318-1760 fade q 0.005 0.15 0.08 gain -8
s "slide" 0.5 brownnoise fade q 0.05 0.5 0.05 gain -20
s "lose sfx" 0.7 square 440-110 fade q 0.01 0.7 0.3 gain -16
s "cage" 0.2 square 180 fade q 0.002 0.2 0.15 gain -16
s "pause" 0.12 sine 660 fade q 0.005 0.12 0.05 gain -10
s "return to game" 0.25 sine 660-990 fade q 0.005 0.25 0.1 gain -10
s "level end" 0.6 sine 523-1046 fade q 0.01 0.6 0.3 gain -10
s "tap to pass" 0.06 sine 880 fade q 0.002 0.06 0.04 gain -12
s "falling shoes" 0.4 sine 900-200 fade q 0.005 0.4 0.2 gain -12
s "cat" 0.35 sawtooth 700-500 fade q 0.02 0.35 0.2 gain -22
s "mouse" 0.15 sine 2400-2800 fade q 0.01 0.15 0.1 gain -18
s "electric sparks" 0.3 whitenoise fade q 0.005 0.3 0.2 gain -24
s "cannon" 0.3 brownnoise fade q 0.002 0.3 0.25 gain -10
s "destructble platform" 0.4 brownnoise fade q 0.01 0.4 0.3 gain -14
s "rotetad platform" 0.4 sine 120 fade q 0.05 0.4 0.1 gain -20
s "bird" 0.3 sine 2000-3000 fade q 0.01 0.3 0.1 gain -20
s "bluewindow-tabla jump" 0.25 sine 200-90 fade q 0.002 0.25 0.2 gain -8
s "Score-Calculation-Sound-Effect-_3" 0.5 square 1500 tremolo 20 90 fade q 0.01 0.5 0.05 gain -20

# The theme: eight bars of a bouncy arpeggio, seamless when looped.
notes=(392 494 587 784 349 440 523 698 330 392 494 659 349 440 523 587)
parts=()
i=0
for f in "${notes[@]}"; do
  sox -n "${fmt[@]}" "$tmp/n$i.wav" synth 0.2 square "$f" fade q 0.005 0.2 0.15 gain -22
  parts+=("$tmp/n$i.wav")
  i=$((i + 1))
done
sox "${parts[@]}" "$tmp/bar.wav"
sox "$tmp/bar.wav" "$tmp/bar.wav" "$out/Theme.ogg"

#!/usr/bin/env bash
# Fails, naming the files, when a C++ file in the repository differs from what clang-format
# makes of it with the repository's .clang-format. `scripts/check_format.sh --fix` formats them.
set -euo pipefail
cd "$(dirname "$0")/.."
fix=0
[ "${1:-}" = "--fix" ] && fix=1
bad=()
while IFS= read -r -d '' f; do
  if ! clang-format --style=file "$f" | cmp -s - "$f"; then
    if [ $fix -eq 1 ]; then clang-format --style=file -i "$f"; else bad+=("$f"); fi
  fi
done < <(git ls-files -z --cached --others --exclude-standard -- '*.cpp' '*.h')
if [ ${#bad[@]} -gt 0 ]; then
  echo "not formatted with .clang-format (run scripts/check_format.sh --fix):" >&2
  printf '  %s\n' "${bad[@]}" >&2
  exit 1
fi

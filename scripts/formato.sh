#!/usr/bin/env bash
# The house style (.clang-format) on every C++ source of the tree: the tracked ones and those
# not yet added that git does not ignore. Without arguments it checks and lists the files out of
# style (exit 1); with --applica it formats them in place. As many formatters at once as
# fixora_jobs gives (FIXORA_JOBS=N caps them, as it caps the build).
# The style is clang-format 14's (Debian 12's): another release formats some lines otherwise.
set -euo pipefail
cd "$(dirname "$0")/.."
. scripts/setup.sh

formatter=
for f in clang-format-14 clang-format; do
  if command -v "$f" >/dev/null && "$f" --version | grep -q 'version 14\.'; then
    formatter=$f
    break
  fi
done
if [ -z "$formatter" ]; then
  echo "ERRORE: manca clang-format 14 (pacchetto clang-format): scripts/setup.sh lo installa." >&2
  exit 1
fi

# A tracked file deleted from the working tree but not yet from the index is no source to check.
sorgenti=()
while IFS= read -r -d '' f; do
  if [ -f "$f" ]; then sorgenti+=("$f"); fi
done < <(git ls-files -z --cached --others --exclude-standard --deduplicate -- '*.cpp' '*.h')
jobs=$(fixora_jobs 256)
if [ "${1:-}" = --applica ]; then
  printf '%s\0' "${sorgenti[@]}" | xargs -0 -n 50 -P "$jobs" "$formatter" -i
  exit 0
fi

# One formatter a file, side by side; each prints the name of a file out of style, whole lines.
export formatter
mapfile -t fuori < <(printf '%s\0' "${sorgenti[@]}" \
  | xargs -0 -P "$jobs" -I{} sh -c '"$formatter" --dry-run --Werror "$1" >/dev/null 2>&1 || echo "$1"' _ {} \
  | sort)
if [ ${#fuori[@]} -gt 0 ]; then
  echo "ERRORE: ${#fuori[@]} file fuori dallo stile della casa (.clang-format):" >&2
  printf '  %s\n' "${fuori[@]}" >&2
  echo "  scripts/formato.sh --applica li formatta." >&2
  exit 1
fi
echo "Stile: ${#sorgenti[@]} file in ordine."

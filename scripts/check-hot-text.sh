#!/usr/bin/env bash
# Checks that every function cmake/hot-text.txt names is still one the built
# modules define: a stale name orders nothing, and the job's code it stood
# for lies with the rest again. With --prune, the stale names are taken out
# of the list instead (scripts/hot-text.sh writes the whole list anew).
#   scripts/check-hot-text.sh [--prune] <list> <module>...
set -euo pipefail
prune=0
if [[ ${1-} == --prune ]]; then
  prune=1
  shift
fi
(($# >= 2)) || { echo "usage: check-hot-text.sh [--prune] <list> <module>..." >&2; exit 2; }
list=$1
shift
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# A function has a section of its own under its symbol's name; the modules'
# defined code symbols, local ones included, are the names that can match.
nm --defined-only "$@" | awk 'NF == 3 && $2 ~ /^[tTwW]$/ { print $3 }' | sort -u > "$work/defined"
grep -v '^#' "$list" | sort -u > "$work/listed"
comm -23 "$work/listed" "$work/defined" > "$work/stale"
stale=$(wc -l < "$work/stale")
((stale)) || exit 0

if ((prune)); then
  awk 'NR == FNR { gone[$0] = 1; next } !($0 in gone)' "$work/stale" "$list" > "$work/pruned"
  cat "$work/pruned" > "$list"
  echo "check-hot-text: $stale stale names taken out of $list"
  exit 0
fi
echo "check-hot-text: $stale names of $list are no longer functions of $*:"
c++filt < "$work/stale" | sed 's/^/  /'
echo "Take them out (scripts/check-hot-text.sh --prune $list $*) or write the list anew (scripts/hot-text.sh)."
exit 1

#!/usr/bin/env bash
# Every function cmake/hot-text.txt names is still one the built modules
# define (scripts/check-hot-text.sh); and on a copy of the list with a name
# no module has, the check fails naming it, and --prune takes out that name
# alone.
#   hot_text_test.sh <source tree> <module>...
set -uo pipefail
src=${1:?usage: hot_text_test.sh <source tree> <module>...}
shift
check=$src/scripts/check-hot-text.sh
list=$src/cmake/hot-text.txt
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

bash "$check" "$list" "$@" || fail "cmake/hot-text.txt names functions the modules no longer have"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
gone=_ZN8zarvento18NoSuchFunctionEverEv
{ head -n 5 "$list"; echo "$gone"; tail -n +6 "$list"; } > "$work/list"
if out=$(bash "$check" "$work/list" "$@"); then
  fail "a list with a name no module has passed"
fi
[[ $out == *"zarvento::NoSuchFunctionEver()"* ]] || fail "the failure does not name the stale function: $out"
bash "$check" --prune "$work/list" "$@" > /dev/null || fail "--prune failed"
cmp -s "$work/list" "$list" || fail "--prune left a list other than the one without the stale name"

((failures == 0)) || exit 1
echo "hot text: all checks passed"

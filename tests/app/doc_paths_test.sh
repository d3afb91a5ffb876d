#!/usr/bin/env bash
# The documents name only files that exist (scripts/check-doc-paths.py): the
# source tree's own, and a small tree whose documents name present, missing
# and placeholder paths, where the check must name exactly the missing ones.
#   doc_paths_test.sh <source tree>
set -uo pipefail
src=${1:?usage: doc_paths_test.sh <source tree>}
check=$src/scripts/check-doc-paths.py
failures=0
fail() {
  echo "FAIL: $*"
  failures=$((failures + 1))
}

python3 "$check" "$src" || fail "the source tree's documents name files it does not hold"

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/docs" "$work/platform/core" "$work/tests/support" "$work/bench"
touch "$work/platform/core/process_state.h" "$work/tests/support/golden_file.h" "$work/tests/support/golden_file.cpp" \
      "$work/bench/main_job_bench.cpp" "$work/docs/other.md"
cat > "$work/README.md" << 'EOF'
The state is reset by `platform/core/process_state.h`; see [other](docs/other.md#a-part).
Stale: `platform/process_state.h` and [gone](docs/gone.md).
EOF
cat > "$work/CONVENTIONS.md" << 'EOF'
Helpers in `tests/support/`, `tests/support/golden_file.{h,cpp}`, a bench `bench/<name>_bench.cpp`,
a new one `bench/xxx_bench.cpp`; not ours: `build/check/app/zarvento`, `~/.config/zarvento`, `stainless/12Х18Н10Т`.
A pair with a missing half: `tests/support/test_parts.{h,cpp}`. By name: `golden_file.h`, stale `path_checks.h`.
EOF
cat > "$work/docs/page.md" << 'EOF'
Back to the [README](../README.md) and [a site](https://example.org/x.md).
    zarvento program `platform/made_by_the_command.h`
```
cp `bench/fenced.cpp` here
```
A `bench/` folder, a missing `tests/gone/` one and `fuzz/targets.sh`.
EOF
got=$(python3 "$check" "$work" | sed 's/^check-doc-paths: no such file: //' | sort)
want=$(sort << 'EOF'
README.md:2: platform/process_state.h
README.md:2: docs/gone.md
CONVENTIONS.md:3: tests/support/test_parts.{h,cpp}
CONVENTIONS.md:3: path_checks.h
docs/page.md:6: tests/gone/
docs/page.md:6: fuzz/targets.sh
EOF
)
[[ $got == "$want" ]] || fail "the small tree's missing paths: got
$got
wanted
$want"
python3 "$check" "$work" > /dev/null && fail "the check passed a tree with missing paths"

((failures == 0)) || exit 1
echo "doc paths: all checks passed"

#!/usr/bin/env bash
# CI's test command (.ci/run): builds the project twice and runs every test in
# both builds, then the checks that need a whole build:
#   build/check    optimised, assertions on, benchmarks built (its own folder: the quick
#                  start's build/release is a user's plain build and stays as it is)
#   build/asan     Clang, AddressSanitizer + UndefinedBehaviorSanitizer, and the fuzz targets
#   the program installed by `cmake --install` and a copy of its folder, each
#   run on the bundled example
#   the tests that run scripts again, with a python3 first on PATH that takes
#   two seconds to start (tests/slow-python): no test may lean on a quick one
# then builds the fuzz targets in build/asan, on the libraries its tests ran,
# and runs each for 30 seconds from its seeds. The options of the two builds are in
# scripts/build-options.sh. ccache, where installed (the set-up installs it),
# keeps the objects between runs. It prints each step's time and the whole.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs=$(nproc)
cat <<EOF2
scripts/test.sh: format and layer checks; the release and sanitizer builds, each with all its tests
(ctest); the installed and the copied program on the example; the tests of scripts with a slow python3;
the fuzz targets, 30 s each, $jobs at a time. The time it took, measured from a clean tree, is in
docs/testing.md; each step's time is printed at the end.
EOF2
start=$SECONDS
timings=()
step_start=$SECONDS
step() {  # step <name>: the time of the step before is noted, this one's begins
  finish_step
  step_name=$1
  step_start=$SECONDS
  echo "== $1"
}
step_name=
finish_step() {
  [[ -z $step_name ]] || timings+=("$(printf '%-58s %3d:%02d' "$step_name" $(((SECONDS - step_start) / 60)) \
                                     $(((SECONDS - step_start) % 60)))")
  step_name=
}

step "set-up"
bash scripts/setup.sh
source scripts/build-options.sh
configure() {
  local dir=$1; shift
  cmake -S . -B "$dir" -G Ninja "$@" >/dev/null
}
configure build/check "${release_options[@]}"
# A sanitizer build made before it was built with Clang is made afresh: CMake
# keeps the compiler it first found.
if [[ -f build/asan/CMakeCache.txt ]] && ! grep -q '^CMAKE_CXX_COMPILER:.*clang' build/asan/CMakeCache.txt; then
  rm -rf build/asan
fi
configure build/asan "${asan_options[@]}"

export ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
status=0
step "format and layers"
bash scripts/check-format.sh || status=1
python3 scripts/check-layers.py || status=1
echo "== long functions (informative)"
python3 scripts/long-functions.py --over 100 || true

step "build/check: build"
cmake --build build/check -j "$jobs"
step "build/check: test"
ctest --test-dir build/check --output-on-failure -j "$jobs" -LE slow || status=1

# The installed program, the tests of scripts with a slow python3 and the
# tests labelled slow spend most of their time waiting (on the interpreter's
# two seconds, on the programs they start): they run beside the sanitizer
# build, their output shown after it. The sanitizer build runs its slow
# tests with the rest.
side_log=build/check/test-side.log
(
  side=0
  echo "== build/check: installed and copied program"
  bash tests/app/install_test.sh build/check || side=1
  echo "== build/check: the tests of scripts with a python3 that takes 2 s to start"
  PATH="$PWD/tests/slow-python:$PATH" ctest --test-dir build/check --output-on-failure -j "$jobs" \
    -R 'ProcessRunnerTest|ProgramScriptTest|PlanProgramLinksTest|PlanExportTest|ProgramRoadsTest' || side=1
  echo "== build/check: the tests labelled slow"
  ctest --test-dir build/check --output-on-failure -j "$jobs" -L slow || side=1
  exit $side
) > "$side_log" 2>&1 &
side_pid=$!

step "build/asan: build (beside: installed program, slow python3, slow tests)"
cmake --build build/asan -j "$jobs"
step "installed program, slow python3, slow tests (what is left of them)"
wait "$side_pid" || status=1
cat "$side_log"
step "build/asan: test"
ctest --test-dir build/asan --output-on-failure -j "$jobs" || status=1

step "fuzz: build and 30 s a target"
# The targets link the sanitizer build's libraries; the seeds are made by the
# release build's programs.
ZARVENTO_FUZZ_BUILD=build/asan ZARVENTO_SEED_BUILD=build/check bash scripts/fuzz.sh 30 || status=1
finish_step

echo "== time"
printf '%s\n' "${timings[@]}"
total=$((SECONDS - start))
printf '%-58s %3d:%02d\n' "whole test command ($jobs cores)" $((total / 60)) $((total % 60))
exit $status

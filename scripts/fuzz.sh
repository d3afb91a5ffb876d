#!/usr/bin/env bash
# Builds the libFuzzer targets of fuzz/ with Clang in build/fuzz and runs each
# for a while, starting from seeds made of the repository's own files:
#
#   scripts/fuzz.sh                  every target for 30 seconds (what CI runs)
#   scripts/fuzz.sh 3600 script      the command scripts for an hour
#   scripts/fuzz.sh 600 formula description document script profile tool_model template step
#
# The targets run side by side, as many at once as the machine has cores.
#
# The seeds are made by the programs zarvento and profile-to-step of the
# fuzz build itself, or, with ZARVENTO_SEED_BUILD=<build folder>, of another
# build (the test command gives its release build): then the fuzz build
# compiles only the targets and the libraries they link, not the program's
# panels, reports and host module.
#
# With ZARVENTO_FUZZ_BUILD=<build folder>, a build configured with Clang and
# -DZARVENTO_FUZZ=ON (the test command's sanitizer build), the targets are
# built and run there, on the libraries that build has compiled already, and
# build/fuzz below stands for that folder.
#
# New inputs that reach new code are kept in build/fuzz/work/<target> and a
# later run goes on from them; a crash leaves its input as
# build/fuzz/crash-<target>-*, and the run fails. Replay one with
#   build/fuzz/fuzz/<target>_fuzz <file>
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
# The leak checker passes over the tables Open CASCADE keeps for the life of
# the process (in the programs that make the seeds and in the targets).
export LSAN_OPTIONS=suppressions=$root/tests/lsan-suppressions.txt
seconds=${1:-30}
shift || true
targets=("$@")
((${#targets[@]})) ||
  targets=(formula description document script profile tool_model template registry drawing material_reference plan
           step written_program)

fuzz_dir=$root/build/fuzz
if [[ -n ${ZARVENTO_FUZZ_BUILD:-} ]]; then
  fuzz_dir=$(cd "$ZARVENTO_FUZZ_BUILD" && pwd)
  grep -q '^ZARVENTO_FUZZ:BOOL=ON' "$fuzz_dir/CMakeCache.txt" 2> /dev/null ||
    { echo "fuzz: $fuzz_dir is no build configured with -DZARVENTO_FUZZ=ON"; exit 2; }
else
  compiler=$(command -v clang++-14 || command -v clang++ || true)
  [[ -n $compiler ]] || { echo "fuzz: clang++ is needed (Debian: clang-14 libclang-rt-14-dev)"; exit 2; }
  launcher=()
  command -v ccache > /dev/null && launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
  cmake -S . -B "$fuzz_dir" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_BUILD_TYPE=Debug \
    -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" -DZARVENTO_FUZZ=ON -DZARVENTO_WERROR=OFF \
    -DZARVENTO_STRICT_INVARIANTS=ON "${launcher[@]}" > /dev/null
fi
names=()
for t in "${targets[@]}"; do names+=("${t}_fuzz"); done
programs=(zarvento profile-to-step materials-reference)
seed_build=$fuzz_dir
if [[ -n ${ZARVENTO_SEED_BUILD:-} ]]; then
  seed_build=$(cd "$ZARVENTO_SEED_BUILD" && pwd)
  programs=()
  [[ -x $seed_build/app/zarvento && -x $seed_build/examples/profile-to-step ]] ||
    { echo "fuzz: $seed_build has no app/zarvento and examples/profile-to-step built"; exit 2; }
fi
cmake --build "$fuzz_dir" -j "$(nproc)" --target "${names[@]}" "${programs[@]}"

# ---- seeds, made afresh from the repository's files on every run ----
# build/fuzz is also where CMake builds: a folder named like a source folder
# (plan, post, ...) holds a library, so what the script makes afresh lies in
# folders of its own, and a folder CMake made is never removed.
fresh_folder() {  # fresh_folder <folder>: an empty folder in its place
  if [[ -e $1/CMakeFiles || -e $1/cmake_install.cmake || -e $1/CMakeCache.txt ]]; then
    echo "fuzz: $1 is a folder of the build; it is left as it is" >&2
    exit 2
  fi
  rm -rf "$1"
  mkdir -p "$1"
}
seeds=$fuzz_dir/seeds
plan_document=$fuzz_dir/plan-document
fresh_folder "$seeds"
fresh_folder "$plan_document"
# Made afresh on every run, each seed within its target's limit.
bash scripts/fuzz-seeds.sh "$seed_build" "$seeds" "$plan_document"
export ZARVENTO_FUZZ_PLAN=$plan_document/part.rdp

# ---- the runs ----
# Each target's longest input, from fuzz/input-limits.txt.
declare -A max_len=()
while read -r target bytes; do
  [[ -z $target || $target == \#* ]] || max_len[$target]=$bytes
done < fuzz/input-limits.txt
run_target() {  # run_target <target>: its log in build/fuzz/<target>.log; fails on a crash
  local t=$1 work=$fuzz_dir/work/$1
  mkdir -p "$work"
  ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
    "$fuzz_dir/fuzz/${t}_fuzz" "$work" "$seeds/$t" -max_total_time="$seconds" -max_len="${max_len[$t]}" \
    -timeout=20 -rss_limit_mb=4096 -print_final_stats=1 -artifact_prefix="$fuzz_dir/crash-$t-" \
    > "$fuzz_dir/$t.log" 2>&1
}
echo "== fuzz: ${#targets[@]} targets, ${seconds}s each, $(nproc) at once"
for t in "${targets[@]}"; do
  while (($(jobs -rp | wc -l) >= $(nproc))); do wait -n || true; done
  rm -f "$fuzz_dir/$t.status"
  { run_target "$t"; echo $? > "$fuzz_dir/$t.status"; } &
done
wait
status=0
for t in "${targets[@]}"; do
  if [[ $(cat "$fuzz_dir/$t.status" 2>/dev/null) == 0 ]]; then
    # Its inputs, how many a second, the code it reached (edges, the last
    # "cov:" libFuzzer printed) and the new inputs it kept.
    awk -v t="$t" '/^stat::number_of_executed_units/ { runs = $2 }
                   /^stat::average_exec_per_sec/ { rate = $2 }
                   /^stat::new_units_added/ { added = $2 }
                   / cov: / { for (i = 1; i < NF; ++i) if ($i == "cov:") edges = $(i + 1) }
                   END { printf "fuzz %s: %d inputs, %d a second, %d edges, %d new\n", t, runs, rate, edges, added }' \
      "$fuzz_dir/$t.log"
  else
    status=1
    echo "fuzz $t FAILED: see $fuzz_dir/$t.log"
    tail -40 "$fuzz_dir/$t.log"
  fi
done
exit $status

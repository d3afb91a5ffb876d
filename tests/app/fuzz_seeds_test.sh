#!/usr/bin/env bash
# The fuzz targets' seeds, made as scripts/fuzz.sh makes them with this
# build's programs: every target of fuzz/ has an input limit and seeds, and
# no seed is longer than its target's limit (a document seed of 128 KiB once
# ran under a limit of 64 KiB: every one cut, refused as damaged, and the
# target reached a quarter of the code it had reached before).
#   fuzz_seeds_test.sh <source tree> <build>
set -euo pipefail
src=${1:?usage: fuzz_seeds_test.sh <source tree> <build>}
build=${2:?usage: fuzz_seeds_test.sh <source tree> <build>}
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir "$scratch/seeds" "$scratch/plan"
# The programs write their host's folders into the scratch folder.
export ZARVENTO_REGISTRY=$scratch/registry
bash "$src/scripts/fuzz-seeds.sh" "$build" "$scratch/seeds" "$scratch/plan"
echo "fuzz_seeds: $(find "$scratch/seeds" -type f | wc -l) seeds within their targets' limits"

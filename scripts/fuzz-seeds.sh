#!/usr/bin/env bash
# The fuzz targets' seeds, made of the repository's own files and by the
# programs of a build:
#
#   scripts/fuzz-seeds.sh <build> <seeds folder> <plan folder>
#
# <build> holds app/zarvento and examples/profile-to-step. The seeds go into
# <seeds folder>/<target>/, the plan target's plan (part.rdp, with the tool
# models its records name) into <plan folder>; both folders must be there
# and empty, and nothing else is written or removed. It fails, naming them,
# when a seed is longer than its target's limit in fuzz/input-limits.txt or
# a target of fuzz/ has no limit there: the fuzzer would cut such a seed,
# and a cut seed (a document cut short) is refused at once and reaches
# nothing. scripts/fuzz.sh runs it before its runs; the test fuzz_seeds runs
# it on each build.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
(($# == 3)) || { echo "usage: scripts/fuzz-seeds.sh <build> <seeds folder> <plan folder>" >&2; exit 2; }
seed_build=$(cd "$1" && pwd)
seeds=$(cd "$2" && pwd)
plan_document=$(cd "$3" && pwd)
cd "$root"
[[ -x $seed_build/app/zarvento && -x $seed_build/examples/profile-to-step ]] ||
  { echo "fuzz seeds: $seed_build has no app/zarvento and examples/profile-to-step built" >&2; exit 2; }

seed() {  # seed <target> <file>...: copies the files into the target's seeds
  local target=$1
  shift
  mkdir -p "$seeds/$target"
  local f folder
  for f in "$@"; do
    [[ -f $f ]] || continue
    folder=${f%/*}
    cp "$f" "$seeds/$target/${folder##*/}-${f##*/}"
  done
}
descriptions=(POSTPROCESSORS/*.py3 POSTPROCESSORS/*/*.py3 tests/fixtures/post/*.py3)
seed description "${descriptions[@]}"
seed template POSTPROCESSORS/*.py3 tests/fixtures/post/statements_v18.py3 tests/fixtures/post/utf8.py3
seed script examples/shaft/*.zsc
seed profile examples/shaft/*.profile tests/fixtures/profile/*.txt
seed tool_model examples/tools/*.txt tests/fixtures/tools/*.txt
seed written_program tests/fixtures/post/cycles/*.nc tests/fixtures/post/*.nc tests/fixtures/examples/*.nc
# Formulas: the arguments of the descriptions' statements (conditions,
# factors, repeat counts, variable names), one a seed.
mkdir -p "$seeds/formula"
n=0
while IFS= read -r formula; do
  n=$((n + 1))
  printf '%s' "$formula" > "$seeds/formula/$n"
done < <(grep -ohE '\(([^()]|\([^()]*\))*\)' "${descriptions[@]}" | sed 's/^(//; s/)$//' | tr ',' '\n' |
  sed 's/^ *//; s/ *$//' | grep -v '^$' | sort -u | head -400)
# Documents: the examples' parts and tool models, made by the program itself.
mkdir -p "$seeds/document" "$seeds/step"
zarvento=$seed_build/app/zarvento
(
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
  cd "$work"
  mkdir example
  "$seed_build/examples/profile-to-step" "$root/examples/shaft/stepped-shaft.profile" example/stepped-shaft.step
  "$zarvento" tool-model "$root/examples/tools/roughing_tool.txt" example/roughing_tool.rdp
  "$zarvento" tool-model "$root/examples/tools/finishing_tool.txt" example/finishing_tool.rdp
  "$zarvento" run --no-tree --new example/part.rdp "$root/examples/shaft/make-stepped-shaft.zsc" > /dev/null
  cp example/part.rdp example/empty-plan.rdp
  "$zarvento" run --no-tree example/part.rdp "$root/examples/shaft/nc-plan.zsc" > /dev/null
  "$zarvento" run --no-tree --new shaft.rdp "$root/examples/shaft/make-shaft.zsc" > /dev/null
  "$zarvento" run --no-tree shaft.rdp "$root/examples/shaft/turning.zsc" > /dev/null
  cp example/*.rdp shaft.rdp "$seeds/document/"
  cp example/stepped-shaft.step "$seeds/step/"
  # The plan target's plan, with the tool models its records name.
  cp -r example/. "$plan_document"
) 2>&1 | sed 's/^/seeds: /' >&2
# STEP files: the example's (above) and the tests' own.
seed step tests/fixtures/platform/*.step tests/fixtures/step/*.step
seed plan POSTPROCESSORS/*.py3 tests/fixtures/post/*.py3
# The registry: the one the program writes when it registers itself.
mkdir -p "$seeds/registry"
ZARVENTO_REGISTRY=$seeds/registry/registry "$zarvento" register > /dev/null
# Drawings: the sketches the examples' plans make, as the document keeps them.
mkdir -p "$seeds/drawing"
printf 'sheet\t3\t1\t0\nobject\t0\tline\t0\t0\t10\t10\t1\ntext\t0\t5\t5\t0\t3.5\tGOST\tВал\n' > "$seeds/drawing/small"
# The materials reference: its table (first byte even) and a localisation file (odd).
mkdir -p "$seeds/material_reference"
{ printf '0'; cat catalogs/reference/materials.txt; } > "$seeds/material_reference/table"
for f in catalogs/reference/Localization/*/*.xml; do
  [[ -f $f ]] && { printf '1'; cat "$f"; } > "$seeds/material_reference/texts-$(basename "$f")"
done

# ---- every seed within its target's limit ----
declare -A limit=()
while read -r target bytes; do
  [[ -z $target || $target == \#* ]] || limit[$target]=$bytes
done < fuzz/input-limits.txt
failures=0
for source in fuzz/*_fuzz.cpp; do
  target=${source##*/}
  target=${target%_fuzz.cpp}
  if [[ -z ${limit[$target]:-} ]]; then
    echo "fuzz seeds: the target $target has no input limit in fuzz/input-limits.txt" >&2
    failures=$((failures + 1))
  elif [[ ! -d $seeds/$target ]] || [[ -z $(ls -A "$seeds/$target") ]]; then
    echo "fuzz seeds: the target $target has no seeds" >&2
    failures=$((failures + 1))
  fi
done
while read -r size file; do
  target=${file#"$seeds"/}
  target=${target%%/*}
  if ((size > ${limit[$target]:-0})); then
    echo "fuzz seeds: $file is $size bytes, longer than the $target target's limit of ${limit[$target]:-0}" >&2
    failures=$((failures + 1))
  fi
done < <(find "$seeds" -type f -printf '%s %p\n')
((failures == 0))

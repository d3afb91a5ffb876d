#!/usr/bin/env bash
# Writes cmake/hot-text.txt: the functions of the host module and the library
# module that the main job runs, hottest first. The build puts them together
# at the front of each module's code (cmake/Zarvento.cmake), so that a job
# maps about a megabyte of code at its start instead of faulting in pages
# all over the modules' five.
#
# The jobs are the bundled example with every kind of operation its scripts
# plan (as scripts/run-example.sh and the README's steps make it) and a wavy
# shaft of 1,000 segments (bench/main_job_bench.cpp's part and plan), each
# "zarvento program" run under Valgrind's callgrind. Run it again after
# changes that move much of the job's code: a listed name the modules no
# longer have is passed over by the linker, a function the list misses is
# only placed with the rest.
#   scripts/hot-text.sh [build folder, build/check by default]
set -euo pipefail
cd "$(dirname "$0")/.."
top=$PWD
build=$top/${1:-build/check}
app=$build/app
zarvento=$app/zarvento
examples=$top/examples
command -v valgrind > /dev/null || { echo "hot-text: needs Valgrind (apt-get install valgrind)" >&2; exit 1; }
[[ -x $zarvento && -f $build/examples/stepped-shaft.step ]] ||
  { echo "hot-text: build the programs in $build first (target zarvento_programs)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export ZARVENTO_REGISTRY=$work/registry
run() {
  # A step's output is shown only when it fails.
  if ! "$@" > "$work/step.log" 2>&1; then
    cat "$work/step.log" >&2
    echo "hot-text: '$*' failed" >&2
    exit 1
  fi
}
profile() {  # <name> <document>: its main job under callgrind, the functions named as linked
  run valgrind --tool=callgrind --demangle=no --callgrind-out-file="$work/$1.out" "$zarvento" program "$2" -o "$1.nc"
}

# The bundled example: roughing, finishing, a groove, a thread and the cut-off.
mkdir -p "$work/shaft/example"
cd "$work/shaft"
cp "$build/examples/stepped-shaft.step" example/
for tool in roughing finishing grooving; do
  run "$zarvento" tool-model "$examples/tools/${tool}_tool.txt" "example/${tool}_tool.rdp"
done
run "$zarvento" run --no-tree --new example/stepped-shaft.rdp "$examples/shaft/make-stepped-shaft.zsc"
run "$zarvento" run --no-tree example/stepped-shaft.rdp "$examples/shaft/nc-plan.zsc"
run "$zarvento" run --no-tree example/stepped-shaft.rdp "$examples/shaft/groove-thread-cutoff.zsc"
profile example example/stepped-shaft.rdp

# The wavy shaft: radius 10 rising to 28 over 100 mm with ripples of 0.02, in
# 1,000 segments rounded to 9 places, roughed at 2 mm a pass leaving 0.5.
mkdir -p "$work/wavy/POSTPROCESSORS"
cd "$work/wavy"
cp "$top/POSTPROCESSORS/ISO_Lathe.py3" POSTPROCESSORS/
run "$zarvento" tool-model "$examples/tools/roughing_tool.txt" roughing_tool.rdp
python3 - > shaft.profile << 'EOF'
import math
n = 1000
def number(v):
    s = f"{v:.9f}".rstrip("0").rstrip(".")
    return "0" if s == "-0" else s
z = [number(-100.0 * i / n) for i in range(n + 1)]
x = [number(-(10.0 + 0.18 * d + 0.02 * math.sin(7.0 * d))) for d in (100.0 * i / n for i in range(n + 1))]
print(f"LineSeg( 0,0, 0,{x[0]}, 1 );")
for i in range(n):
    print(f"LineSeg( {z[i]},{x[i]}, {z[i + 1]},{x[i + 1]}, 1 );")
print(f"LineSeg( -100,{x[n]}, -100,0, 1 );")
EOF
cat > make.zsc << 'EOF'
lsc "ЛСК-1"
profile shaft.profile
panel lsc
 pick "ЛСК-1"
 set "Система ЧПУ (постпроцессор)" ISO_Lathe
 ok
end
coordinate-system
answer spid ok L=105 D=62 Z=2 positions=4 x0=60 z0=40 tool1="Резец черновой" model1=roughing_tool.rdp
plan-data
EOF
cat > plan.zsc << 'EOF'
answer turn ok name="Черновая" tool=1 work=2-1001 allowance=0.5 cycle.P3=1 cycle.I=2 cycle.P1=0.5 feed=TOOL.FEED1 spin=TOOL.SPIN
create 1
EOF
run "$zarvento" run --no-tree --new part.rdp make.zsc
run "$zarvento" run --no-tree part.rdp plan.zsc
profile wavy part.rdp

# Every function either module defines that either job ran, by the
# instructions it took in both, hottest first. Callgrind's mark of a
# recursion level goes; its object is not trusted (a constructor can come
# without one): the modules' own symbols tell whose a function is.
for job in example wavy; do
  callgrind_annotate --inclusive=no --threshold=100 "$work/$job.out" > "$work/$job.txt"
done
nm --defined-only "$app/libzarvento.so" "$app/librdzAPI5.so" > "$work/symbols.txt"
python3 - "$work/symbols.txt" "$work/example.txt" "$work/wavy.txt" > "$top/cmake/hot-text.txt" << 'EOF'
import collections, re, sys
defined = set()
for line in open(sys.argv[1]):
    words = line.split()
    if len(words) == 3 and words[1] in "tTwW":
        defined.add(words[2])
cost = collections.Counter()
for path in sys.argv[2:]:
    for line in open(path, encoding="utf-8", errors="replace"):
        m = re.match(r"\s*([\d,]+) \(\s*[\d.]+%\)\s+[^:]*:(\S+) \[", line)
        if m:
            cost[re.sub(r"'\d+$", "", m.group(2))] += int(m.group(1).replace(",", ""))
print("# The main job's functions in the host module and the library module, hottest first;")
print("# written by scripts/hot-text.sh, read by cmake/Zarvento.cmake.")
listed = set()
for name, _ in sorted(cost.items(), key=lambda item: (-item[1], item[0])):
    # The state-reset hooks are named by their line: the build gathers them
    # all by that name's stem.
    if "zarventoReset_" in name:
        continue
    # A constructor or destructor whose complete and base forms are one body
    # lies in the base form's section (C2, D2); callgrind may name the other.
    for form in (name, re.sub(r"([CD])1(E|I)", r"\g<1>2\2", name)):
        if form in defined and form not in listed:
            listed.add(form)
            print(form)
EOF
echo "hot-text: $(grep -vc '^#' "$top/cmake/hot-text.txt") functions in cmake/hot-text.txt"

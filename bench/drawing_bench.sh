#!/usr/bin/env bash
# bench/drawing_bench.sh BUILD_DIR [--quick]
#
# `cadcfg export` and `cadcfg drawing check` on the sample sheet repeated to 20,000 and 100,000
# entities (examples/drawings/make_sheet.py --size), beside `ogr2ogr -f GPKG` of the same
# drawing with no mapping, in one run: the three take turns, three rounds, and each keeps its
# best time. Prints the times, the ratios and the maximum resident sets, then the targets:
#
#   export at most 1.5x ogr2ogr at 100,000 entities; check at most 1x ogr2ogr there;
#   memory: what export and check add to their resident set from 20,000 to 100,000 entities at
#   most what ogr2ogr adds (GDAL's reader holds the blocks and the layer table) plus 4 MiB.
#
#   --quick   2,000 and 10,000 entities, one round: a check that it runs. Timings mean nothing.
#
# Use a Release build with the tool (cmake --preset bench). The exit code reports a command
# that failed, never a target that was missed.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() {
    echo "usage: bash bench/drawing_bench.sh BUILD_DIR [--quick]" >&2
    exit 2
}
[ $# -ge 1 ] || usage
build=$1
sizes=(20000 100000)
rounds=3
case "${2:-}" in
    --quick) sizes=(2000 10000) rounds=1 ;;
    "") ;;
    *) usage ;;
esac
tool=$build/bin/cadcfg
[ -x "$tool" ] || { echo "drawing_bench.sh: no $tool; build the tool first" >&2; exit 1; }
command -v ogr2ogr >/dev/null || { echo "drawing_bench.sh: no ogr2ogr (gdal-bin)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# measure NAME COMMAND...: runs it once, keeps the best time and the largest resident set.
declare -A seconds rss
measure() {
    local name=$1
    shift
    rm -rf "$work/out.gpkg" "$work/plain.gpkg"
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >/dev/null 2>"$work/err" || {
        local code=$?
        # drawing check exits 1 with findings; the sheet has none, so any other exit is a fault.
        echo "drawing_bench.sh: $* exited with $code" >&2
        cat "$work/err" >&2
        exit 1
    }
    local t m
    read -r t m <"$work/time"
    if [ -z "${seconds[$name]:-}" ] || awk "BEGIN { exit !($t < ${seconds[$name]}) }"; then
        seconds[$name]=$t
    fi
    if [ -z "${rss[$name]:-}" ] || [ "$m" -gt "${rss[$name]}" ]; then rss[$name]=$m; fi
}

cfg=examples/cfg
for n in "${sizes[@]}"; do
    echo "== writing a sheet of $n entities" >&2
    /usr/bin/python3 examples/drawings/make_sheet.py "$work" --size "$n"
    drawing=$work/sheet-$n.dxf
    for _ in $(seq "$rounds"); do
        measure "ogr2ogr-$n" ogr2ogr -f GPKG "$work/plain.gpkg" "$drawing"
        measure "export-$n" "$tool" --cfg "$cfg" export "$drawing" -o "$work/out.gpkg" --quiet
        measure "check-$n" "$tool" --cfg "$cfg" drawing check "$drawing"
    done
done

ratio() { awk "BEGIN { printf \"%.2f\", $1 / $2 }"; }
mib() { awk "BEGIN { printf \"%.1f\", $1 / 1024 }"; }

echo
echo "| entities | ogr2ogr s | export s | check s | export / ogr2ogr | check / ogr2ogr |" \
     "ogr2ogr MiB | export MiB | check MiB |"
echo "|---|---|---|---|---|---|---|---|---|"
for n in "${sizes[@]}"; do
    o=${seconds[ogr2ogr-$n]} e=${seconds[export-$n]} c=${seconds[check-$n]}
    echo "| $n | $o | $e | $c | $(ratio "$e" "$o") | $(ratio "$c" "$o") |" \
         "$(mib "${rss[ogr2ogr-$n]}") | $(mib "${rss[export-$n]}") | $(mib "${rss[check-$n]}") |"
done

small=${sizes[0]} large=${sizes[1]}
verdict() { awk "BEGIN { exit !($1) }" && echo met || echo MISSED; }
o=${seconds[ogr2ogr-$large]}
echo
echo "targets at $large entities:"
echo "  export at most 1.5x ogr2ogr: $(ratio "${seconds[export-$large]}" "$o")x," \
     "$(verdict "${seconds[export-$large]} <= 1.5 * $o")"
echo "  check at most 1x ogr2ogr: $(ratio "${seconds[check-$large]}" "$o")x," \
     "$(verdict "${seconds[check-$large]} <= $o")"
grow() { echo $(( rss[$1-$large] - rss[$1-$small] )); }
g=$(grow ogr2ogr)
for name in export check; do
    echo "  $name's resident set from $small to $large: +$(mib "$(grow $name)") MiB" \
         "(ogr2ogr +$(mib "$g") MiB), $(verdict "$(grow $name) <= $g + 4096")"
done

#!/usr/bin/env bash
# bench/drawing_bench.sh BUILD_DIR [--quick]
#
# `cadcfg export` and `cadcfg drawing check` on two drawings of 200,000 entities written by
# examples/drawings/make_sheet.py: the sample sheet repeated (every entity clean) and the same
# with every other sheet uncoded (about 76,000 `no-code` findings, one an entity), beside
# `ogr2ogr -f GPKG` of the same drawing with the GDAL options the tool reads drawings with, in
# one run: the commands take turns, three rounds, and each keeps its best time and its largest
# maximum resident set (/usr/bin/time). The check of the uncoded drawing runs in all three
# forms (text, --format json, --format sarif), its findings written to a file. Prints the
# times, the resident sets and the ratios, then the targets, judged on each drawing:
#
#   memory: drawing check at most 1.2x the resident set of ogr2ogr, whatever the findings;
#   time: export at most 1.0x ogr2ogr, drawing check at most 0.5x.
#
# ogr2ogr with GDAL's default options (blocks inlined, no raw group codes) is printed beside,
# for reference; the targets are judged against the run with the tool's options.
#
#   --quick   2,000 entities, one round: a check that it runs. Timings mean nothing.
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
size=200000
rounds=3
case "${2:-}" in
    --quick) size=2000 rounds=1 ;;
    "") ;;
    *) usage ;;
esac
tool=$build/bin/cadcfg
[ -x "$tool" ] || { echo "drawing_bench.sh: no $tool; build the tool first" >&2; exit 1; }
command -v ogr2ogr >/dev/null || { echo "drawing_bench.sh: no ogr2ogr (gdal-bin)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The options the tool's reader sets (src/tools/drawing/Reader.cpp): block references stay
# one feature, every group code GDAL does not handle comes as a raw value, and the texts of a
# DXF R2007 or later (these drawings are R2010) are UTF-8.
same_options=(--config DXF_INLINE_BLOCKS FALSE --config DXF_INCLUDE_RAW_CODE_VALUES TRUE
              --config DXF_ENCODING UTF-8)

# measure NAME EXITS COMMAND...: runs it once, its standard output to a file; keeps the best
# time and the largest resident set. EXITS is the exit codes that mean it ran ("0" or "0 1":
# drawing check and export exit 1 with errors).
declare -A seconds rss
measure() {
    local name=$1 exits=$2
    shift 2
    rm -rf "$work/out.gpkg" "$work/plain.gpkg"
    local code=0
    /usr/bin/time -f "%e %M" -o "$work/time" "$@" >"$work/stdout" 2>"$work/err" || code=$?
    if [[ " $exits " != *" $code "* ]]; then
        echo "drawing_bench.sh: $* exited with $code" >&2
        cat "$work/err" >&2
        exit 1
    fi
    # A command that exits non-zero makes /usr/bin/time say so on a line of its own first.
    local t m
    read -r t m < <(tail -n 1 "$work/time")
    if [ -z "${seconds[$name]:-}" ] || awk "BEGIN { exit !($t < ${seconds[$name]}) }"; then
        seconds[$name]=$t
    fi
    if [ -z "${rss[$name]:-}" ] || [ "$m" -gt "${rss[$name]}" ]; then rss[$name]=$m; fi
}

cfg=examples/cfg
drawings=(sheet uncoded)
echo "== writing the drawings of $size entities" >&2
/usr/bin/python3 examples/drawings/make_sheet.py "$work" --size "$size"
/usr/bin/python3 examples/drawings/make_sheet.py "$work" --size "$size" --uncoded
for _ in $(seq "$rounds"); do
    for d in "${drawings[@]}"; do
        drawing=$work/$d-$size.dxf
        measure "ogr2ogr-$d" 0 ogr2ogr "${same_options[@]}" -f GPKG "$work/plain.gpkg" "$drawing"
        measure "ogr2ogr-defaults-$d" 0 ogr2ogr -f GPKG "$work/plain.gpkg" "$drawing"
        measure "export-$d" "0 1" "$tool" --cfg "$cfg" export "$drawing" -o "$work/out.gpkg" --quiet
        measure "check-$d" "0 1" "$tool" --cfg "$cfg" drawing check "$drawing"
    done
    for format in json sarif; do
        measure "check-$format-uncoded" 1 "$tool" --cfg "$cfg" --format "$format" drawing check \
            "$work/uncoded-$size.dxf"
    done
done
findings=$("$tool" --cfg "$cfg" drawing check "$work/uncoded-$size.dxf" | tail -n 1 || true)

ratio() { awk "BEGIN { printf \"%.2f\", $1 / $2 }"; }
mib() { awk "BEGIN { printf \"%.1f\", $1 / 1024 }"; }
verdict() { awk "BEGIN { exit !($1) }" && echo met || echo MISSED; }

echo
echo "$size entities; the uncoded drawing: $findings"
echo
echo "| drawing | command | s | MiB | time / ogr2ogr | memory / ogr2ogr |"
echo "|---|---|---|---|---|---|"
row() {
    local d=$1 name=$2 label=$3
    echo "| $d | $label | ${seconds[$name]} | $(mib "${rss[$name]}") |" \
         "$(ratio "${seconds[$name]}" "${seconds[ogr2ogr-$d]}") |" \
         "$(ratio "${rss[$name]}" "${rss[ogr2ogr-$d]}") |"
}
for d in "${drawings[@]}"; do
    row "$d" "ogr2ogr-$d" "ogr2ogr, the tool's options"
    row "$d" "ogr2ogr-defaults-$d" "ogr2ogr, GDAL's defaults"
    row "$d" "export-$d" "export"
    row "$d" "check-$d" "drawing check"
    [ "$d" = uncoded ] || continue
    row "$d" "check-json-$d" "drawing check --format json"
    row "$d" "check-sarif-$d" "drawing check --format sarif"
done

echo
echo "targets (against ogr2ogr with the tool's options):"
for d in "${drawings[@]}"; do
    o=${seconds[ogr2ogr-$d]} om=${rss[ogr2ogr-$d]}
    echo "  $d: export at most 1.0x ogr2ogr's time: $(ratio "${seconds[export-$d]}" "$o")x," \
         "$(verdict "${seconds[export-$d]} <= $o")"
    echo "  $d: check at most 0.5x ogr2ogr's time: $(ratio "${seconds[check-$d]}" "$o")x," \
         "$(verdict "${seconds[check-$d]} <= 0.5 * $o")"
    names=("check-$d")
    [ "$d" = uncoded ] && names+=("check-json-$d" "check-sarif-$d")
    for name in "${names[@]}"; do
        echo "  $d: $name at most 1.2x ogr2ogr's memory: $(ratio "${rss[$name]}" "$om")x," \
             "$(verdict "${rss[$name]} <= 1.2 * $om")"
    done
done

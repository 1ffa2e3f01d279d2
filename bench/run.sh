#!/usr/bin/env bash
# bench/run.sh BUILD_DIR [--quick]
#
# Runs the benchmarks of a build configured with -DCADXMLCFG_BUILD_BENCH=ON and prints every
# result beside its baseline, then the targets with the ratios that decide them.
#
#   --quick   the smallest size only, each benchmark once: a check that every benchmark still
#             builds and runs (seconds). Its timings mean nothing. The language server's
#             benchmark then changes each file once, on the sample and 1,000 records; the
#             drawings' benchmark (batch_bench.py) checks 4 copies of a small drawing with -j 1
#             and -j 2 and writes the page of a small drawing.
#   (none)    every size: 1,000, 10,000, 20,000 and 100,000 records (1,000, 10,000 and
#             100,000 for loading and memory; the literal listings, which take up to a minute
#             each at 100,000 records and decide no target there, up to 20,000), lookups
#             repeated three times; the language server's benchmark (lsp_bench.py) on the sample
#             and 20,000 records a file, with the generator's faults and without; the drawings'
#             benchmark: a batch of 32 drawings of 20,000 entities with -j 1, 2, 4, ... up to the
#             cores, and the page of drawings of 100,000 entities. Use a Release build (cmake
#             --preset bench).
#
# The JSON results stay in BUILD_DIR/bench-results. The exit code reports a benchmark that
# failed to run, never a target that was missed.
set -euo pipefail

usage() {
    echo "usage: bash bench/run.sh BUILD_DIR [--quick]" >&2
    exit 2
}
[ $# -ge 1 ] || usage
build=$1
shift
quick=()
case "${1:-}" in
    --quick) quick=(--quick) ;;
    "") ;;
    *) usage ;;
esac

bin=$build/bin
# The tool the language server's and the drawings' benchmarks drive: $CADCFG when set (a quick
# pass may take the development build's, whose timings mean nothing there either), else the
# build's own.
cadcfg=${CADCFG:-$build/bin/cadcfg}
for program in cadxmlcfg_bench_getters cadxmlcfg_bench_load cadxmlcfg_bench_facade \
    cadxmlcfg_bench_summary cadxmlcfg_bench_write_standard; do
    if [ ! -x "$bin/$program" ]; then
        echo "bench/run.sh: $bin/$program is missing;" \
             "configure it with -DCADXMLCFG_BUILD_BENCH=ON (cmake --preset bench) and build it" >&2
        exit 1
    fi
done
if [ ! -x "$cadcfg" ]; then
    echo "bench/run.sh: $cadcfg is missing; build cadcfg, or name one with CADCFG=PATH" >&2
    exit 1
fi

results=$build/bench-results
rm -rf "$results"
mkdir -p "$results"

run() {  # name json-file [arguments...]
    local name=$1 out=$2
    shift 2
    echo "== $name $*"
    "$bin/cadxmlcfg_bench_$name" "${quick[@]}" --benchmark_out="$results/$out" \
        --benchmark_out_format=json "$@"
}

# One process per size for loading, whose heap each size leaves behind would weigh on the next,
# and for the facade, whose objects load once per process. The loading program measures memory
# in a further process of its own, which only loads.
if [ ${#quick[@]} -gt 0 ]; then
    run load load-1000.json
    run getters getters.json
    run facade facade-1000.json
else
    for n in 1000 10000 100000; do
        run load "load-$n.json" --sizes="$n"
    done
    run getters getters.json
    for n in 1000 10000 20000 100000; do
        run facade "facade-$n.json" --sizes="$n"
    done
fi

echo
"$bin/cadxmlcfg_bench_summary" "$results"/*.json

# The language server through its pipes: a table of its own, kept beside the JSON results.
here=$(dirname "$0")
echo
if [ ${#quick[@]} -gt 0 ]; then
    echo "== lsp --quick"
    /usr/bin/python3 "$here/lsp_bench.py" --bin "$bin" --cadcfg "$cadcfg" --quick | tee "$results/lsp-quick.txt"
else
    echo "== lsp"
    /usr/bin/python3 "$here/lsp_bench.py" --bin "$bin" --cadcfg "$cadcfg" | tee "$results/lsp.txt"
    echo "== lsp --no-faults"
    /usr/bin/python3 "$here/lsp_bench.py" --bin "$bin" --cadcfg "$cadcfg" --no-faults | tee "$results/lsp-no-faults.txt"
fi

# Many drawings at once and a drawing's page, through the tool.
echo
if [ ${#quick[@]} -gt 0 ]; then
    echo "== batch --quick"
    /usr/bin/python3 "$here/batch_bench.py" --cadcfg "$cadcfg" --quick | tee "$results/batch-quick.txt"
else
    echo "== batch"
    /usr/bin/python3 "$here/batch_bench.py" --cadcfg "$cadcfg" | tee "$results/batch.txt"
fi

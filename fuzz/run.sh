#!/usr/bin/env bash
# fuzz/run.sh BUILD_DIR SECONDS
# Replays the regressions of each fuzz target, then fuzzes it for SECONDS from a corpus seeded
# with the sample standard, its variants and the broken standards (copied into a temporary
# directory, so nothing in the tree changes).
# Fails when an input crashes, leaks, trips a sanitizer or runs out of time or memory; the
# input is kept and named, to be added under fuzz/regressions/<target>/.
set -euo pipefail
if [ $# -ne 2 ]; then
    echo "usage: fuzz/run.sh BUILD_DIR SECONDS" >&2
    exit 2
fi
build=$1
seconds=$2
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/cadxmlcfg-fuzz-XXXXXX")
findings=$build/fuzz-findings
mkdir -p "$findings"
trap 'rm -rf "$work"' EXIT

# The libraries' own leak check runs at exit; inside the fuzzing loop libFuzzer checks leaks
# input by input.
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}

seed() {  # target corpus
    local target=$1 corpus=$2
    mkdir -p "$corpus"
    case $target in
        load | differential)
            # Every definition file of the examples, named after its directory.
            local file
            for file in "$here"/../examples/cfg/*.xml "$here"/../examples/variants/*.xml \
                "$here"/../examples/broken/*/*.xml; do
                cp "$file" "$corpus/$(basename "$(dirname "$file")")-$(basename "$file")"
            done
            ;;
        split)
            # Texts of the lists the loaders split, as the sample standard writes them.
            grep -ho 'EntType[=>]"\?[^"<]*' "$here"/../examples/cfg/*.xml | sed 's/^EntType[=>]"\?//' |
                while IFS= read -r text; do
                    printf '\001|%s' "$text" >"$corpus/$(printf '%s' "$text" | md5sum | cut -c1-16)"
                done
            printf '\001|A|"B|C"|D' >"$corpus/quoted"
            printf '\002||A||B"||' >"$corpus/double"
            ;;
    esac
    if [ -d "$here/regressions/$target" ]; then
        cp "$here/regressions/$target"/* "$corpus"/ 2>/dev/null || true
    fi
}

# The XML tokens, and the names the descriptions read.
dictionary=$work/xml.dict
dictionary_binary=$build/bin/fuzz_dictionary
[ -x "$dictionary_binary" ] || { echo "fuzz: $dictionary_binary is not built" >&2; exit 1; }
{ cat "$here/xml.dict"; "$dictionary_binary"; } >"$dictionary"

status=0
for target in load split differential; do
    binary=$build/bin/fuzz_$target
    [ -x "$binary" ] || { echo "fuzz: $binary is not built" >&2; exit 1; }
    corpus=$work/$target
    seed "$target" "$corpus"
    dict=()
    [ "$target" != split ] && dict=(-dict="$dictionary")

    if [ -d "$here/regressions/$target" ] && ls "$here/regressions/$target"/* >/dev/null 2>&1; then
        echo "== fuzz $target: replaying $(ls "$here/regressions/$target" | wc -l) regressions"
        if ! "$binary" -timeout=20 -rss_limit_mb=2048 "$here/regressions/$target"/* \
            >"$work/$target-replay.log" 2>&1; then
            cat "$work/$target-replay.log" >&2
            echo "fuzz $target: a regression fails again" >&2
            status=1
            continue
        fi
    fi

    echo "== fuzz $target for ${seconds}s"
    log=$work/$target.log
    if "$binary" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
        -max_len=65536 -print_final_stats=1 -artifact_prefix="$findings/$target-" \
        "$corpus" >"$log" 2>&1; then
        runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
        echo "fuzz $target: ${runs:-?} executions in ${seconds}s, no failure"
    else
        tail -n 60 "$log" >&2
        echo "fuzz $target: failure; the input is in $findings (add it to fuzz/regressions/$target/)" >&2
        status=1
    fi
done
exit $status

#!/usr/bin/env bash
# Installs the built library into a fresh prefix, then builds and runs a host outside the tree
# twice: once through find_package(cadxmlcfg), once through pkg-config.
set -euo pipefail
build_dir=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
rm -rf "$work"
mkdir -p "$work"
prefix=$work/prefix

cmake --install "$build_dir" --prefix "$prefix" >/dev/null
mkdir -p "$prefix/lib/cfg"
cp "$here/host/CADLogicSet.xml" "$prefix/lib/cfg/"

cmake -S "$here/host" -B "$work/host-build" -DCMAKE_PREFIX_PATH="$prefix" \
      -DCMAKE_CXX_FLAGS="${HOST_FLAGS:-}" >/dev/null
cmake --build "$work/host-build" >/dev/null
"$work/host-build/host" | grep -q "R1 first rule"

export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
# shellcheck disable=SC2046
${CXX:-c++} ${HOST_FLAGS:-} "$here/host/main.cpp" -o "$work/host-pc" $(pkg-config --cflags --libs cadxmlcfg)
"$work/host-pc" | grep -q "R1 first rule"
echo "package: find_package and pkg-config hosts built and ran"

#!/usr/bin/env bash
# The library as other projects meet it. Installs the built library into a fresh prefix, then:
# - every installed header compiles on its own from the installed tree, and the tree holds the
#   public headers only;
# - the shared object exports the interface only;
# - the tools library exports its interface only;
# - a host outside the tree builds and runs through find_package(cadxmlcfg), then through
#   pkg-config; so does a host of the tools library, which checks the sample standard and sheet,
#   judges an entity of its own and exports the sheet, and so does a Python script of the
#   installed module;
# - a parent project that adds the source tree with add_subdirectory builds as C++20, and none
#   of the project's warning or sanitizer flags reach the parent's own code.
# With --system in place of the build directory, it tests what the Debian packages installed
# below /usr instead, found with no setting (the hosts read their standard from CADXMLCFG_DIR,
# the tool's empty standard is the packages' own; there is no parent project to try).
# Output is matched from a variable, never through a pipe into grep -q: with pipefail, a writer
# that grep leaves behind dies of SIGPIPE and fails the match.
set -euo pipefail
build_dir=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(cd "$here/../.." && pwd)
rm -rf "$work"
mkdir -p "$work"
fail() { echo "package: $*" >&2; exit 1; }

if [ "$build_dir" = --system ]; then
    system=1
    prefix=/usr
    libdir=/usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)
    headers=cadxmlcfg
    # Nothing that a prefix needs is set: the system's own paths find all.
    unset LD_LIBRARY_PATH PYTHONPATH PKG_CONFIG_PATH
    found_in_prefix=()
    library_env=(env)
    host_env=(env CADXMLCFG_DIR="$here/host")
else
    system=0
    prefix=$work/prefix
    libdir=$prefix/lib
    headers=.
    found_in_prefix=(-DCMAKE_PREFIX_PATH="$prefix")
    library_env=(env LD_LIBRARY_PATH="$prefix/lib")
    host_env=(env)
    cmake --install "$build_dir" --prefix "$prefix" >/dev/null
fi

# Installed with no standard beside the library, the tool names the sample installed with it,
# which loads whole; the Python module lands where the interpreter looks below /usr/local.
sample=$(cd "$prefix" && pwd -P)/share/cadxmlcfg/examples/cfg
if [ "$system" = 1 ]; then
    module=$(/usr/bin/python3 -c 'import cadxmlcfg; print(cadxmlcfg.__file__)') ||
        fail "/usr/bin/python3 does not import the installed module"
    site=$(dirname "$module")
    [ "$site" = /usr/lib/python3/dist-packages ] || fail "the module is imported from $site"
    [ -f "$site/cadxmlcfg-stubs/__init__.pyi" ] || fail "no type stub beside the module in $site"
    /usr/bin/python3 -c 'import cadxmlcfg, sys; assert cadxmlcfg.Standard(sys.argv[1]).layers' \
        "$sample" || fail "the installed Python module does not read the installed sample"
    python_env=(env)
elif [ -x "$prefix/bin/cadcfg" ]; then
    said=$(env -u CADXMLCFG_DIR "$prefix/bin/cadcfg" status 2>&1) && fail "status found a standard"
    case "$said" in *"sample standard is installed in $sample:"*) ;;
        *) fail "status without a standard does not name the installed sample: $said" ;; esac
    "$prefix/bin/cadcfg" --cfg "$sample" status >/dev/null || fail "the installed sample does not load"
fi
if [ "$system" = 0 ]; then
    module=$(cd "$prefix" && find . -name 'cadxmlcfg.*.so' | head -1)
    if [ -n "$module" ]; then
        site=$(dirname "${module#./}")
        /usr/bin/python3 -c 'import sys; sys.exit("/usr/local/" + sys.argv[1] not in sys.path)' \
            "$site" || fail "the interpreter does not read $site below /usr/local"
        PYTHONPATH="$prefix/$site" /usr/bin/python3 -c \
            'import cadxmlcfg, sys; assert cadxmlcfg.Standard(sys.argv[1]).layers' "$sample" ||
            fail "the installed Python module does not read the installed sample"
        python_env=(env PYTHONPATH="$prefix/$site")
    fi
    mkdir -p "$prefix/lib/cfg"
    cp "$here/host/CADLogicSet.xml" "$prefix/lib/cfg/"
fi

# The installed headers are exactly those of include/, each self-contained.
installed=$(cd "$prefix/include" && find "$headers" -type f | sort)
expected=$(cd "$source_dir/include" && find "$headers" -type f | sort)
[ "$installed" = "$expected" ] || fail "installed headers differ from include/:
$(diff <(echo "$expected") <(echo "$installed"))"
for header in $installed; do
    echo "#include <${header#./}>" |
        ${CXX:-c++} -std=c++17 -fsyntax-only -Wall -Wextra -Wpedantic -Werror \
            -I"$prefix/include" -x c++ - || fail "${header#./} does not compile on its own"
done

# Exported: the foundation types, the definition classes, the facade and the documented
# extensions (the cfg location, the standard object, the descriptions of the files and of the
# queries, and the read listener), and nothing else.
library=$(find "$libdir" -maxdepth 1 -name 'libcadxmlcfg.so.*.*' | head -1)
public='^(CComString|CXMLUtil|CLayerDef|CEntDef|CEntAttrDef|CLayerToEntDef|CCadSubjectDef|CCmdEntIdMapDef|CCheckItemDef|CEntLogicDef|CGisLayerDef|CGisEntAttrDef|CCADtoGISDef|CADXmlCfg)::|^operator\+\(CComString const&|^cadxmlcfg::(CfgFilePath\(|Descriptions\(|FindDescription\(|LevelOf\(|Words\(|QueryDescriptions\(|FindQuery\(|(Standard|ReadListener|FieldValue|LevelDescription|FileDescription|ValueDescription|FieldRef|QueryArgument|QueryDescription)::)|^(typeinfo|typeinfo name|vtable) for cadxmlcfg::ReadListener$'
others=$(nm -D --defined-only -C "$library" | cut -d' ' -f3- | grep -Ev "$public" || true)
[ -z "$others" ] || fail "the library exports more than its interface:
$others"
insides=$(nm -D --defined-only -C "$library" | grep -F 'cadxmlcfg::Standard::Impl' || true)
[ -z "$insides" ] || fail "the library exports the standard's insides:
$insides"

# The tools library, where this build makes it: it exports what its headers mark
# CADXMLCFG_TOOLS_API (those functions, and the members, type information and virtual tables of
# those classes; no member of a class nested in one) and nothing else, and every such function.
tools=OFF
if [ "$system" = 1 ]; then
    tools=ON
else
    grep -q '^CADXMLCFG_BUILD_TOOLS_LIBRARY:BOOL=ON' "$build_dir/CMakeCache.txt" && tools=ON
fi
if [ "$tools" = ON ]; then
    tools_library=$(find "$libdir" -maxdepth 1 -name 'libcadxmlcfg-tools.so.*.*' | head -1)
    [ -n "$tools_library" ] || fail "libcadxmlcfg-tools.so is not installed"
    interface=$(awk '
        /^namespace [A-Za-z_:]+ \{/ && ($2 ~ /^cadxmlcfg::tools/ || depth > 0) { stack[++depth] = $2 }
        /^}  \/\/ namespace/ && depth > 0 { depth-- }
        /CADXMLCFG_TOOLS_API/ && !/#define/ && depth > 0 {
            ns = stack[1]
            for (i = 2; i <= depth; i++) ns = ns "::" stack[i]
            if (match($0, /(class|struct) CADXMLCFG_TOOLS_API [A-Za-z_0-9]+/)) {
                split(substr($0, RSTART, RLENGTH), word, " ")
                print "class " ns "::" word[3]
            } else {
                line = $0
                sub(/\(.*/, "", line)
                n = split(line, word, /[^A-Za-z_0-9]+/)
                print "function " ns "::" word[n]
            }
        }' "$prefix"/include/cadxmlcfg/tools/*.h | sort -u)
    [ -n "$interface" ] || fail "no CADXMLCFG_TOOLS_API in the installed headers"
    public=$(echo "$interface" | awk '
        $1 == "function" { print "^" $2 "(\\[abi:cxx11\\])?\\(" }
        $1 == "class" { print "^" $2 "::(~?[A-Za-z_0-9]+|operator[^(]+)(\\[abi:cxx11\\])?\\("
                        print "^(typeinfo|typeinfo name|vtable) for " $2 "$" }')
    exported=$(nm -D --defined-only -C "$tools_library" | cut -d' ' -f3-)
    others=$(echo "$exported" | grep -Ev -f <(echo "$public") || true)
    [ -z "$others" ] || fail "libcadxmlcfg-tools.so exports more than its interface:
$others"
    for function in $(echo "$interface" | awk '$1 == "function" { print $2 }'); do
        grep -Eq "^$function(\[abi:cxx11\])?\(" <<<"$exported" ||
            fail "libcadxmlcfg-tools.so does not export $function"
    done
fi

cmake -S "$here/host" -B "$work/host-build" "${found_in_prefix[@]}" \
      -DCMAKE_CXX_FLAGS="${HOST_FLAGS:-}" -DCADXMLCFG_HOST_TOOLS="$tools" >/dev/null
cmake --build "$work/host-build" >/dev/null
said=$("${host_env[@]}" "$work/host-build/host") || fail "the find_package host failed"
grep -q "R1 first rule" <<<"$said" || fail "the find_package host did not run"

# The tools host checks the installed sample standard and the sample sheet, judges an entity of
# its own and exports the sheet, whose layers and features GDAL reads back as the host counted.
tools_host_runs() {
    local what=$1 out=$2
    shift 2
    local said
    said=$("$@" "$sample" "$work/drawings/sheet.dxf" "$out") ||
        fail "the $what tools host failed:
$said"
    local expected
    expected="drawing: 17 entities, 17 coded, 17 clean, 0 findings
entity: judged to CPTP
entity: wrong-colour 1F made-up
entity: attribute-outside-domain 1F made-up"
    grep -q '^standard: 11 files, .*, passed$' <<<"$said" ||
        fail "the $what tools host did not check the standard:
$said"
    [ "$(echo "$said" | grep -E '^(drawing|entity):')" = "$expected" ] ||
        fail "the $what tools host judged otherwise:
$said"
    local written read
    written=$(echo "$said" | grep '^export: ' | grep -v ' 0$' | sort)
    read=$(ogrinfo -ro -so -al "$out" |
        awk '/^Layer name: / { name = $3 } /^Feature Count: / { print "export: " name " " $3 }' |
        sort)
    [ -n "$written" ] && [ "$written" = "$read" ] ||
        fail "the $what tools host's export reads back otherwise:
$said
read back:
$read"
}
if [ "$tools" = ON ]; then
    /usr/bin/python3 "$source_dir/examples/drawings/make_sheet.py" "$work/drawings" >/dev/null
    tools_host_runs find_package "$work/export.gpkg" "$work/host-build/tools_host"
    if [ -n "$module" ]; then
        tools_host_runs Python "$work/export-py.gpkg" "${python_env[@]}" \
            /usr/bin/python3 "$here/host/tools.py"
    fi
fi

# The .pc file forces no language standard and no run path: the host chooses both.
[ "$system" = 1 ] || export PKG_CONFIG_PATH="$prefix/lib/pkgconfig"
flags=$(pkg-config --cflags --libs cadxmlcfg)
case "$flags" in *-std=* | *rpath*) fail "cadxmlcfg.pc imposes $flags" ;; esac
# shellcheck disable=SC2086
${CXX:-c++} ${HOST_FLAGS:-} -std=c++20 "$here/host/main.cpp" -o "$work/host-pc" $flags
said=$("${library_env[@]}" "${host_env[@]}" "$work/host-pc") || fail "the pkg-config host failed"
grep -q "R1 first rule" <<<"$said" || fail "the pkg-config host did not run"
if [ "$tools" = ON ]; then
    flags=$(pkg-config --cflags --libs cadxmlcfg-tools)
    case "$flags" in *-std=* | *rpath*) fail "cadxmlcfg-tools.pc imposes $flags" ;; esac
    # shellcheck disable=SC2086
    ${CXX:-c++} ${HOST_FLAGS:-} -std=c++20 "$here/host/tools.cpp" -o "$work/tools-host-pc" $flags
    tools_host_runs pkg-config "$work/export-pc.gpkg" "${library_env[@]}" \
        "$work/tools-host-pc"
fi

if [ "$system" = 1 ]; then
    echo "package: the system's headers, exports, find_package and pkg-config hosts"
    exit 0
fi

# The parent builds plainly, whatever this build's sanitizers: its flags are its own.
cmake -S "$here/subproject" -B "$work/parent" -G Ninja -DCADXMLCFG_SOURCE="$source_dir" >/dev/null
cmake --build "$work/parent" --target parent_host >/dev/null
command=$(grep -o '"command": "[^"]*main.cpp[^"]*"' "$work/parent/compile_commands.json")
case "$command" in *-std=c++20* | *-std=gnu++20*) ;; *) fail "the parent's host is not C++20: $command" ;; esac
for flag in -Werror -Wpedantic -Wextra -fsanitize; do
    case "$command" in *"$flag"*) fail "$flag reached the parent's own code: $command" ;; esac
done
said=$(CADXMLCFG_DIR="$here/host" "$work/parent/parent_host") ||
    fail "the parent project's host failed"
grep -q "R1 first rule" <<<"$said" || fail "the parent project's host did not run"
echo "package: installed headers, exports, find_package, pkg-config and add_subdirectory hosts (tools: $tools)"

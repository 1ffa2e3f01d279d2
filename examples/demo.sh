#!/usr/bin/env bash
# The cadcfg tour on the sample standard: where the files are and whether they load, a few
# queries that join two files, and the check. Usage: bash examples/demo.sh PATH/TO/cadcfg
# (the sample is read from the cfg directory beside the built libcadxmlcfg.so).
set -uo pipefail

cadcfg=${1:?usage: bash examples/demo.sh PATH/TO/cadcfg}
failed=0

# run EXPECTED-EXIT "WHAT IT SHOWS" ARGS...: says what the command shows, echoes and runs it, and
# notes an unexpected exit code.
run() {
    local expected=$1 what=$2
    shift 2
    echo "# $what"
    echo "\$ cadcfg $*"
    "$cadcfg" "$@"
    local code=$?
    if [ "$code" -ne "$expected" ]; then
        echo "demo: \`cadcfg $*\` exited with $code, expected $expected" >&2
        failed=1
    fi
    echo
}

run 0 "Where the standard's eleven files are read from, and whether each one loads." status
run 0 "The layer an entity code is drawn on (CADEntSet.xml, then CADLayerSet.xml)." \
    query getEntityLayerByCode 110101
run 0 "The entity types a layer holds (CADLayerToEntSet.xml, then CADEntSet.xml)." \
    query getEntityTypeByLayer KZD
run 0 "The attribute set of an entity code (CADEntSet.xml; the set is in CADEntAttrSet.xml)." \
    query getCadAttrCodebyCode 310101
run 0 "Which CAD attribute fills which GIS field for an entity code (CADtoGISDef.xml)." \
    query getEntityGISAttrMap 310101
run 0 "The fields of a GIS layer (GISLayerDef.xml names the set, GISAttDef.xml holds it)." \
    query getGisLayerAttrDef RESA
run 0 "The CAD attribute that fills one GIS field of a GIS layer." \
    query getCadFCodeByGisFCode RESA FLOOR
run 1 "A code the standard does not have: the query answers nothing and says where to look." \
    query getEntityLayerByCode 999999
run 0 "The standard checked for mistakes that make a lookup silently find nothing." check

# A drawing of the sample standard: the sample sheet (examples/drawings, written here by
# python3-ezdxf), checked and exported into the GIS layers; then what landed in each of them.
cadcfg=$(realpath "$cadcfg")
sheet=$(mktemp -d)
trap 'rm -rf "$sheet"' EXIT
/usr/bin/python3 "$(dirname "$0")/drawings/make_sheet.py" "$sheet" || failed=1
cd "$sheet" || exit 1
run 0 "A drawing checked against the standard: each entity's code, layer, type, colour, line type and GIS fields." \
    drawing check sheet.dxf
run 1 "The copy with one planted fault per rule (examples/drawings/README.md lists them)." \
    drawing check faults.dxf
run 0 "The sheet exported to GeoPackage: one layer per GIS layer that receives features." \
    export sheet.dxf -o sheet.gpkg --srs EPSG:4547
echo "# What landed in each GIS layer (the coordinate system's WKT left out)."
echo "\$ ogrinfo -ro -so -al -nomd sheet.gpkg"
ogrinfo -ro -so -al -nomd sheet.gpkg |
    awk '/^Layer SRS WKT:/ { skip = 1; next } skip && /^Data axis/ { skip = 0; next } !skip' ||
    failed=1
echo

exit "$failed"

#!/usr/bin/env bash
# The cadcfg tour on the sample standard: where the files are and whether they load, a few
# queries that join two files, and the check. Usage: bash examples/demo.sh PATH/TO/cadcfg
# (the sample is read from the cfg directory beside the built libcadxmlcfg.so).
set -uo pipefail

cadcfg=${1:?usage: bash examples/demo.sh PATH/TO/cadcfg}
failed=0

# run EXPECTED-EXIT ARGS...: echoes the command, runs it, and notes an unexpected exit code.
run() {
    local expected=$1
    shift
    echo "\$ cadcfg $*"
    "$cadcfg" "$@"
    local code=$?
    if [ "$code" -ne "$expected" ]; then
        echo "demo: \`cadcfg $*\` exited with $code, expected $expected" >&2
        failed=1
    fi
    echo
}

run 0 status
# Entity code -> its layer (CADEntSet.xml, then CADLayerSet.xml).
run 0 query getEntityLayerByCode 110101
# Layer -> its entity types (CADLayerToEntSet.xml, then CADEntSet.xml).
run 0 query getEntityTypeByLayer KZD
# Entity code -> its attribute set (CADEntSet.xml; the set itself is in CADEntAttrSet.xml).
run 0 query getCadAttrCodebyCode 310101
# CAD entity -> GIS fields (CADtoGISDef.xml), GIS layer -> its fields (GISLayerDef.xml, GISAttDef.xml).
run 0 query getEntityGISAttrMap 310101
run 0 query getGisLayerAttrDef RESA
run 0 query getCadFCodeByGisFCode RESA FLOOR
# A code the standard does not have: the query answers 0 and the tool says where to look.
run 1 query getEntityLayerByCode 999999
run 0 check

exit "$failed"

"""Every lookup the descriptions declare, as a method of its definition or record class."""

import pytest

import cadxmlcfg

# (definition, method, key or None for a listing, what answers: the first field of the record
# found, the list, or None for no record). Keys that differ in letter case from the file's show
# which lookups ignore it.
FILE_LOOKUPS = [
    ("layers", "by_layer_id_nocase", "kzd", "KZD"),
    ("layers", "last_by_layer_id_nocase", "Dlss", "DLSS"),
    ("layers", "by_layer_name_nocase", "控制点", "KZD"),
    ("layers", "by_layer_name_nocase", "控制", None),
    ("layers", "distinct_layer_ids", None,
     ["KZD", "GCD", "JMD", "DLSS", "JTSS", "GXYZ", "SXSS", "DGX", "DMTZ", "ZBTZ"]),
    ("layers", "distinct_group_names", None, ["Control", "Buildings", "Infrastructure", "Landscape"]),
    ("layers", "layer_ids_by_group_name_nocase", "landscape", ["SXSS", "DGX", "DMTZ", "ZBTZ"]),
    ("layers", "layer_ids_by_group_name_nocase", "Nowhere", []),
    ("entities", "by_code", "110101", "110101"),
    ("entities", "by_code", "110101 ", None),
    ("entities", "by_des", "三角点", "110101"),
    ("entities", "distinct_codes", None, 40),
    ("entity_attrs", "by_id", "ATT_KZD", "ATT_KZD"),
    ("entity_attrs", "by_id", "att_kzd", None),
    ("entity_attrs", "distinct_ids", None, 10),
    ("layer_entities", "by_layer_id", "KZD", "KZD"),
    ("layer_entities", "by_layer_id", "kzd", None),
    ("layer_entities", "distinct_layer_ids", None, 10),
    ("subjects", "by_id", "Control", "Control"),
    ("subjects", "by_id", "control", None),
    ("subjects", "distinct_ids", None,
     ["Control", "Settlement", "Transport", "Utilities", "Hydrography", "Relief", "Vegetation"]),
    ("commands", "by_ent_id", "310101", "DrawBuilding"),
    ("commands", "by_command_nocase", "drawbuilding", "DrawBuilding"),
    ("commands", "distinct_commands", None, 14),
    ("checks", "by_title", "Geometry", "Geometry"),
    ("checks", "by_title", "geometry", None),
    ("checks", "distinct_titles", None, ["Geometry", "Attribute", "Topology"]),
    ("logic", "by_id", "L006", "L006"),
    ("logic", "distinct_ids", None, ["L001", "L002", "L003", "L004", "L005", "L006"]),
    ("gis_layers", "by_code", "CPTP", "CPTP"),
    ("gis_layers", "by_code", "cptp", None),
    ("gis_layers", "distinct_codes", None, 10),
    ("gis_attrs", "by_id", "RESA_ATT", "RESA_ATT"),
    ("gis_attrs", "distinct_ids", None, 9),
    ("cad_to_gis", "by_cad_entity_code", "110101", "110101"),
    ("cad_to_gis", "by_gis_layer_code", "CPTP", "110101"),
    ("cad_to_gis", "distinct_cad_entity_codes", None, 39),
]

# (definition, record key, method, key, the first field of the nested record found or None).
NESTED_LOOKUPS = [
    ("entity_attrs", "ATT_KZD", "last_by_id_nocase", "gc", "GC"),
    ("entity_attrs", "ATT_KZD", "last_by_id_nocase", "G", None),
    ("gis_attrs", "CPTP_ATT", "by_attr_name_nocase", "名称", "NAME"),
    ("gis_attrs", "CPTP_ATT", "by_attr_code_nocase", "name", "NAME"),
    ("gis_attrs", "CPTP_ATT", "by_attr_code_nocase", "NAM", None),
    ("cad_to_gis", "110101", "by_gis_att_code_nocase", "gb", "CODE"),
]


def first_field(record):
    return getattr(record, record._fields[0])


@pytest.mark.parametrize("definition,method,key,answer", FILE_LOOKUPS)
def test_file_lookup_answers_as_the_library(sample, definition, method, key, answer):
    lookup = getattr(getattr(sample, definition), method)
    got = lookup() if key is None else lookup(key)
    if isinstance(answer, int):
        assert len(got) == answer and len(set(got)) == answer
    elif isinstance(answer, list):
        assert got == answer
    elif answer is None:
        assert got is None
    else:
        assert isinstance(got, getattr(sample, definition).record_type)
        assert first_field(got) == answer


@pytest.mark.parametrize("definition,record,method,key,answer", NESTED_LOOKUPS)
def test_nested_lookup_searches_the_records_nested_records(sample, definition, record, method, key, answer):
    parent = next(r for r in getattr(sample, definition) if first_field(r) == record)
    found = getattr(parent, method)(key)
    assert (first_field(found) if found is not None else None) == answer


def test_every_lookup_of_every_description_is_in_the_tables(sample):
    covered = {(d, m) for d, m, _, _ in FILE_LOOKUPS} | {(d, m) for d, _, m, _, _ in NESTED_LOOKUPS}
    methods = set()
    for name in {d for d, _ in covered} | {n for n in dir(sample) if isinstance(getattr(sample, n), cadxmlcfg.definitions.Definition)}:
        definition = getattr(sample, name)
        classes = [type(definition), definition.record_type]
        for cls in classes:
            methods |= {(name, m) for m, v in vars(cls).items()
                        if not m.startswith("_") and callable(v) and m != "record_type"}
    assert methods == covered


# The first and last of several matches, and letter case, on a small file of the test's own
# (the layers of the library's own layer query tests).
LAYERS = """<CADLayerSet.Root IsAttr="true">
  <Layer LayerID="L1" LayerName="Roads" GroupName="Traffic" EntType="Line|Arc" Color="3"/>
  <Layer LayerID="l1" LayerName="Rivers" GroupName="traffic"/>
  <Layer LayerID="L2" LayerName="Parks" GroupName="Green"/>
  <Layer LayerID="L3" LayerName="Hills"/>
  <Layer LayerID="L2" LayerName="Paths" GroupName="TRAFFIC"/>
</CADLayerSet.Root>"""


@pytest.mark.parametrize("method,key,answer", [
    ("by_layer_id_nocase", "l1", "Roads"),
    ("by_layer_id_nocase", "L2", "Parks"),
    ("last_by_layer_id_nocase", "l1", "Rivers"),
    ("last_by_layer_id_nocase", "l2", "Paths"),
    ("by_layer_name_nocase", "PATHS", "Paths"),
    ("by_layer_id_nocase", "", None),
    ("distinct_group_names", None, ["Traffic", "Green", ""]),
    ("distinct_layer_ids", None, ["L1", "L2", "L3"]),
    ("layer_ids_by_group_name_nocase", "TRAFFIC", ["L1", "l1", "L2"]),
    ("layer_ids_by_group_name_nocase", "", ["L3"]),
])
def test_first_last_and_letter_case(standard_of, method, key, answer):
    layers = standard_of({"CADLayerSet.xml": LAYERS}).layers
    got = getattr(layers, method)() if key is None else getattr(layers, method)(key)
    assert (got.LayerName if isinstance(got, cadxmlcfg.records.LayerItem) else got) == answer


def test_definitions_are_sequences_of_their_records(sample):
    layers = sample.layers
    assert layers.loaded and len(layers) == 10
    assert [r.LayerID for r in layers] == layers.distinct_layer_ids()
    assert layers[-1] == layers[9] and layers[-10] == layers[0]
    assert [r.LayerID for r in layers[1:6:2]] == ["GCD", "DLSS", "GXYZ"]
    assert layers[0] in layers
    import collections.abc
    assert isinstance(layers, collections.abc.Sequence)
    for bad in (10, -11):
        with pytest.raises(IndexError):
            layers[bad]
    with pytest.raises(TypeError, match="integers or slices"):
        layers["KZD"]
    assert (layers.name, layers.file_name, layers.record_type) == (
        "layers", "CADLayerSet.xml", cadxmlcfg.records.LayerItem)

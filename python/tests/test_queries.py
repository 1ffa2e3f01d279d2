"""The 22 queries, with Python answers in place of out-parameters: on the sample standard, and
on the small standards of the library's own query tests, with the answers those expect."""

import json
import re
import subprocess

import pytest

import cadxmlcfg
from conftest import BUILD_DIR

R = cadxmlcfg.records


def codes(records, field):
    return None if records is None else [getattr(r, field) for r in records]


# (query, arguments, answer); a record answer is shown by one field.
SAMPLE = [
    ("all_layer_groups", (), ["Control", "Buildings", "Infrastructure", "Landscape"]),
    ("layers_by_group", ("LANDSCAPE",), ["SXSS", "DGX", "DMTZ", "ZBTZ"]),
    ("layers_by_group", ("none",), []),
    ("layer_def_by_name", ("控制点",), ("LayerID", "KZD")),
    ("layer_def_by_code", ("kzd",), ("LayerName", "控制点")),
    ("layer_def_by_code", ("KZ",), None),
    ("entity_des_by_code", ("110101",), "三角点"),
    ("entity_des_by_code", ("999999",), None),
    ("entity_code_by_des", ("三角点",), "110101"),
    ("cad_attr_code_by_code", ("110101",), "ATT_KZD"),
    ("entity_layer_by_code", ("110101",), "控制点"),
    ("entity_layer_by_code", ("999999",), None),
    ("cur_entity_class", (), lambda got: len(got) == 40 and got[0] == "110101" and got[-1] == "810401"),
    ("entity_type_by_layer", ("KZD",), [("110101", "三角点"), ("110102", "导线点"), ("110103", "图根点"),
                                        ("110201", "水准点"), ("110202", "卫星定位点")]),
    ("entity_type_by_layer", ("kzd",), None),
    ("entity_attr_def_by_code", ("ATT_KZD",), lambda got: codes(got, "ID") == ["CODE", "DM", "DJ", "GC"]
     and isinstance(got[0], R.AttrItem) and got[0].IsMust is True),
    ("entity_attr_def_by_code", ("att_kzd",), None),
    ("field_attr_def", ("ATT_KZD", "gc"), ("AttrName", "高程")),
    ("field_attr_def", ("ATT_KZD", "g"), None),
    ("gis_layer_def", ("CPTP",), ("MinX", 500000.0)),
    ("gis_layer_def", ("cptp",), None),
    ("code_to_attr_code", ("CPTP",), "CPTP_ATT"),
    ("gis_layer_attr_def", ("RESA",), lambda got: codes(got, "AttrCode") == ["GB", "NAME", "STRU", "FLOOR"]),
    ("gis_field_code_by_name", ("CPTP_ATT", "名称"), "NAME"),
    ("gis_field_name_by_code", ("CPTP_ATT", "name"), "名称"),
    ("entity_gis_attr_map", ("110101",), lambda got: codes(got, "GISAttCode") == ["GB", "NAME", "GRADE", "ELEV"]),
    ("gis_layer_code", ("CPTP",), "CPTP"),
    ("cad_to_gis_layer", ("CPTP",), "110101"),
    ("cad_fcode_by_gis_fcode", ("RESA", "FLOOR"), "CS"),
    ("is_gis_field_natrue_attr", ("CPTP", "GB"), True),
    ("is_gis_field_natrue_attr", ("CPTP", "NAME"), False),
]


def check(got, answer):
    if callable(answer):
        assert answer(got), got
    elif isinstance(answer, tuple):
        assert getattr(got, answer[0]) == answer[1]
    else:
        assert got == answer and type(got) is type(answer)


@pytest.mark.parametrize("query,args,answer", SAMPLE)
def test_queries_on_the_sample(sample, query, args, answer):
    check(getattr(sample, query)(*args), answer)


def test_the_table_runs_every_query(sample):
    queries = {n for n, v in vars(cadxmlcfg.Standard).items() if not n.startswith("_") and callable(v)}
    capabilities = {"status", "check", "check_drawing", "export_drawing", "report",
                    "entity_judge"}
    assert queries - capabilities == {q for q, _, _ in SAMPLE}
    assert len(queries - capabilities) == 22


ENTITIES = {
    "CADEntSet.xml": """<CADEntSet.Root>
  <Ent><Code>E1</Code><Des>Road</Des><LayerID>l1</LayerID><AttributeID>A1</AttributeID></Ent>
  <Ent><Code>e1</Code><Des>road</Des><LayerID>L2</LayerID><AttributeID>A2</AttributeID></Ent>
  <Ent><Code>E2</Code><Des>Rail</Des><LayerID>L9</LayerID></Ent>
  <Ent><Code>E1</Code><Des>Road again</Des><LayerID>L2</LayerID></Ent>
  <Ent><Code>E3</Code><Des>Hedge</Des><LayerID>L1</LayerID></Ent>
</CADEntSet.Root>""",
    "CADLayerSet.xml": """<CADLayerSet.Root>
  <Layer><LayerID>L1</LayerID><LayerName>Roads</LayerName></Layer>
  <Layer><LayerID>L2</LayerID><LayerName>Water</LayerName></Layer>
  <Layer><LayerID>l1</LayerID><LayerName>Later roads</LayerName></Layer>
</CADLayerSet.Root>""",
    "CADLayerToEntSet.xml": """<CADLayerToEntSet.Root>
  <Layer LayerID="T1">
    <Ent><EntId>E1</EntId></Ent><Ent><EntId>X9</EntId></Ent><Ent><EntId>E2</EntId></Ent>
    <Ent><EntId>e1</EntId></Ent><Ent><EntId>E1</EntId></Ent><Ent><EntId>E1 </EntId></Ent>
  </Layer>
  <Layer LayerID="T2"><Ent><EntId>X1</EntId></Ent></Layer>
  <Layer LayerID="T3"/>
  <Layer LayerID="T1"><Ent><EntId>E3</EntId></Ent></Layer>
</CADLayerToEntSet.Root>""",
    "CADEntAttrSet.xml": """<CADEntAttrSet.Root>
  <Set ID="A1">
    <Attr ID="F1"><AttrName>first</AttrName></Attr>
    <Attr ID="F2"><AttrName>second</AttrName></Attr>
    <Attr ID="f1"><AttrName>third</AttrName></Attr>
  </Set>
  <Set ID="a1"><Attr ID="F1"><AttrName>other set</AttrName></Attr></Set>
  <Set ID="A0"/>
</CADEntAttrSet.Root>""",
}

ENTITY_CASES = [
    ("entity_des_by_code", ("E1",), "Road"),
    ("entity_des_by_code", ("e1",), "road"),
    ("entity_des_by_code", ("E1 ",), None),
    ("entity_code_by_des", ("ROAD",), None),
    ("entity_code_by_des", ("Road again",), "E1"),
    ("cad_attr_code_by_code", ("E2",), ""),
    ("cad_attr_code_by_code", ("e2",), None),
    ("entity_layer_by_code", ("E1",), "Roads"),
    ("entity_layer_by_code", ("e1",), "Water"),
    ("entity_layer_by_code", ("E2",), None),
    ("cur_entity_class", (), ["E1", "E2", "E3"]),
    ("entity_type_by_layer", ("T1",), [("E1", "Road"), ("E2", "Rail"), ("e1", "road"), ("E1", "Road")]),
    ("entity_type_by_layer", ("T2",), []),
    ("entity_type_by_layer", ("T3",), []),
    ("entity_type_by_layer", ("t1",), None),
    ("entity_attr_def_by_code", ("A1",), lambda got: codes(got, "AttrName") == ["first", "second", "third"]),
    ("entity_attr_def_by_code", ("A0",), []),
    ("entity_attr_def_by_code", ("a0",), None),
    ("field_attr_def", ("A1", "f1"), ("AttrName", "third")),
    ("field_attr_def", ("A1", "F2"), ("AttrName", "second")),
    ("field_attr_def", ("a1", "f1"), ("AttrName", "other set")),
    ("field_attr_def", ("A0", "F1"), None),
    ("field_attr_def", ("A1", ""), None),
]

GIS = {
    "GISLayerDef.xml": """<GISTemplet>
  <L><Code>L01</Code><Des>roads</Des><HasAttribute>1</HasAttribute><AttrCode>S1</AttrCode></L>
  <L><Code>L02</Code><Des>no attr code</Des></L>
  <L><Code>L04</Code><AttrCode>S9</AttrCode></L>
  <L><Code>L05</Code><AttrCode>S0</AttrCode></L>
  <L><Code>L06</Code><AttrCode>s1</AttrCode></L>
  <L><Code>L01</Code><Des>second L01</Des><AttrCode>S0</AttrCode></L>
</GISTemplet>""",
    "GISAttDef.xml": """<GISAttributeTemplet>
  <Set ID="S1">
    <A><AttrCode>FC1</AttrCode><AttrName>Name</AttrName></A>
    <A><AttrCode>fc1</AttrCode><AttrName>Second</AttrName></A>
    <A><AttrCode>FC2</AttrCode><AttrName>NAME</AttrName></A>
  </Set>
  <Set ID="S0"/>
  <Set><A><AttrCode>NOID</AttrCode><AttrName>Unnamed</AttrName></A></Set>
</GISAttributeTemplet>""",
    "CADtoGISDef.xml": """<CADToGISLayerTemplet>
  <M><CADEntityCode>E1</CADEntityCode><GISLayerCode>G1</GISLayerCode>
    <Attributes>
      <P><CADAttCode>C1</CADAttCode><IsNatrueAttr>1</IsNatrueAttr><GISAttCode>GF1</GISAttCode></P>
      <P><CADAttCode>C1b</CADAttCode><IsNatrueAttr>0</IsNatrueAttr><GISAttCode>gf1</GISAttCode></P>
      <P><CADAttCode>C3</CADAttCode><IsNatrueAttr>-7</IsNatrueAttr><GISAttCode>GF3</GISAttCode></P>
      <P><CADAttCode>C5</CADAttCode><IsNatrueAttr>yes</IsNatrueAttr><GISAttCode>GF5</GISAttCode></P>
    </Attributes>
  </M>
  <M><CADEntityCode>E2</CADEntityCode><GISLayerCode>G1</GISLayerCode>
    <Attributes><P><CADAttCode>C9</CADAttCode><IsNatrueAttr>1</IsNatrueAttr><GISAttCode>GF9</GISAttCode></P></Attributes>
  </M>
  <M><CADEntityCode>E3</CADEntityCode><GISLayerCode>G3</GISLayerCode></M>
</CADToGISLayerTemplet>""",
}

GIS_CASES = [
    ("gis_layer_def", ("L01",), ("Des", "roads")),
    ("gis_layer_def", ("l01",), None),
    ("code_to_attr_code", ("L02",), ""),
    ("code_to_attr_code", ("L01 ",), None),
    ("gis_layer_attr_def", ("L01",), lambda got: codes(got, "AttrCode") == ["FC1", "fc1", "FC2"]),
    ("gis_layer_attr_def", ("L05",), []),
    ("gis_layer_attr_def", ("L02",), lambda got: codes(got, "AttrCode") == ["NOID"]),
    ("gis_layer_attr_def", ("L04",), None),
    ("gis_layer_attr_def", ("L06",), None),
    ("gis_field_code_by_name", ("S1", "name"), "FC1"),
    ("gis_field_code_by_name", ("s1", "Name"), None),
    ("gis_field_code_by_name", ("", "unnamed"), "NOID"),
    ("gis_field_name_by_code", ("S1", "fc2"), "NAME"),
    ("gis_field_name_by_code", ("S0", "FC1"), None),
    ("entity_gis_attr_map", ("E1",), lambda got: codes(got, "CADAttCode") == ["C1", "C1b", "C3", "C5"]),
    ("entity_gis_attr_map", ("E3",), []),
    ("entity_gis_attr_map", ("e1",), None),
    ("gis_layer_code", ("G3",), "G3"),
    ("gis_layer_code", ("g1",), None),
    ("cad_to_gis_layer", ("G1",), "E1"),
    ("cad_to_gis_layer", ("E1",), None),
    ("cad_fcode_by_gis_fcode", ("G1", "gf1"), "C1"),
    ("cad_fcode_by_gis_fcode", ("G1", "GF9"), None),
    ("cad_fcode_by_gis_fcode", ("G3", "GF1"), None),
    ("is_gis_field_natrue_attr", ("G1", "GF1"), True),
    ("is_gis_field_natrue_attr", ("G1", "GF3"), True),
    ("is_gis_field_natrue_attr", ("G1", "GF5"), False),
    ("is_gis_field_natrue_attr", ("G1", "GF9"), False),
    ("is_gis_field_natrue_attr", ("g1", "GF1"), False),
]


@pytest.mark.parametrize("files,cases", [(ENTITIES, ENTITY_CASES), (GIS, GIS_CASES)], ids=["entities", "gis"])
def test_queries_as_the_library_tests_expect(standard_of, files, cases):
    standard = standard_of(files)
    for query, args, answer in cases:
        got = getattr(standard, query)(*args)
        try:
            check(got, answer)
        except AssertionError as e:
            raise AssertionError("%s%r -> %r" % (query, args, got)) from e


@pytest.mark.parametrize("query,args", [
    ("entity_layer_by_code", (110101,)),
    ("entity_layer_by_code", (b"110101",)),
    ("field_attr_def", ("ATT_KZD", None)),
    ("layers_by_group", ()),
])
def test_a_query_given_no_str_raises_type_error_naming_str(sample, query, args):
    with pytest.raises(TypeError, match="str"):
        getattr(sample, query)(*args)


@pytest.mark.parametrize("call", [
    lambda s: s.layers.by_layer_id_nocase(1),
    lambda s: s.layers.by_layer_id_nocase(b"KZD"),
    lambda s: s.layers.layer_ids_by_group_name_nocase(None),
    lambda s: s.entity_attrs[0].last_by_id_nocase(3.5),
])
def test_a_lookup_given_no_str_raises_type_error_naming_str(sample, call):
    with pytest.raises(TypeError, match="must be str, not"):
        call(sample)


def test_keyword_arguments_take_the_documented_names(sample):
    assert sample.field_attr_def(set_id="ATT_KZD", attr_id="gc").AttrName == "高程"
    assert sample.cad_fcode_by_gis_fcode(code="RESA", field_code="FLOOR") == "CS"


def described_queries():
    """The library's query descriptions, as `cadcfg describe` gives them."""
    tool = BUILD_DIR / "bin" / "cadcfg"
    if not tool.exists():
        pytest.skip("the tool is not built")
    out = subprocess.run([str(tool), "--format", "json", "describe"], check=True, capture_output=True)
    return json.loads(out.stdout)["queries"]


def snake(name):
    return re.sub("([a-z])([A-Z])", r"\1_\2", name).lower()


def test_every_described_query_is_a_method_with_its_arguments():
    queries = described_queries()
    assert queries
    for q in queries:
        method = getattr(cadxmlcfg.Standard, q["snakeName"], None)
        assert method is not None, q["name"]
        doc = method.__doc__
        arguments = "".join(", %s: str" % snake(a["name"]) for a in q["arguments"])
        assert doc.startswith("%s(self%s) -> " % (q["snakeName"], arguments)), doc
        assert doc.split("\n\n")[1].endswith("(%s)." % q["name"]), doc
        for a in q["arguments"]:
            assert "\n%s: %s, " % (snake(a["name"]), a["what"]) in doc, doc

"""Record objects: one immutable class per level, values of the fields' own types."""

import copy
import pickle

import pytest

import cadxmlcfg

R = cadxmlcfg.records


def test_values_have_the_types_of_their_conversions(sample):
    layer = sample.layers.by_layer_id_nocase("KZD")
    assert (layer.LayerID, layer.EntType, layer.IsClose, layer.Color) == ("KZD", ("INSERT", "POINT"), False, 1)
    gis = sample.gis_layers.by_code("CPTP")
    assert type(gis.MinX) is float and type(gis.LayerType) is int
    attrs = sample.entity_attrs.by_id("ATT_KZD")
    assert type(attrs.AttrItems) is tuple and all(type(a) is R.AttrItem for a in attrs.AttrItems)
    assert attrs.AttrItems[0].IsMust is True
    # Nested records that are one text each are that text.
    assert sample.subjects.by_id("Control").IDList[:2] == ("110101", "110102")


def test_each_level_has_its_class_named_from_its_record_type(sample):
    for name in ("layers", "entities", "entity_attrs", "layer_entities", "subjects", "commands",
                 "checks", "logic", "gis_layers", "gis_attrs", "cad_to_gis"):
        definition = getattr(sample, name)
        cls = definition.record_type
        assert cls.__module__ == "cadxmlcfg.records" and getattr(R, cls.__name__) is cls
        assert type(definition[0]) is cls and issubclass(cls, R.Record)
    assert sample.gis_layers.record_type is R.GisLayerItem  # LayerItem is the CAD layer's
    assert sample.layer_entities[0].EntItems[0].__class__ is R.LayerToEntItem


def test_records_are_immutable(sample):
    layer = sample.layers[0]
    with pytest.raises(AttributeError):
        layer.LayerID = "X"
    with pytest.raises(AttributeError):
        del layer.LayerName
    with pytest.raises(AttributeError):
        layer.Extra = 1
    with pytest.raises(TypeError):
        layer.EntType[0] = "LINE"
    with pytest.raises((AttributeError, TypeError)):
        R.LayerItem.LayerID = "class-wide"
    assert sample.layers[0] == layer and sample.layers[0] is not layer


def test_equality_hash_repr_and_dict(sample):
    a, b = sample.entity_attrs[0], sample.entity_attrs.by_id(sample.entity_attrs[0].ID)
    assert a == b and hash(a) == hash(b) and a != sample.entity_attrs[1]
    assert len({a, b, sample.entity_attrs[1]}) == 2
    assert R.LogicItem(ID="x") != "x" and (R.LogicItem(ID="x") == R.LogicItem(ID="x"))
    assert repr(sample.layers[0]).startswith("LayerItem(LayerID='KZD', LayerName='控制点', ")
    assert eval(repr(sample.subjects[0]), vars(R)) == sample.subjects[0]
    d = sample.entity_attrs[0].to_dict()
    assert list(d) == ["ID", "AttrItems"] and d["AttrItems"][0]["ID"] == "CODE"
    assert sample.layers[0].to_dict()["EntType"] == ("INSERT", "POINT")
    for copied in (pickle.loads(pickle.dumps(a)), copy.deepcopy(a)):
        assert copied == a and type(copied) is type(a)


def test_to_dict_gives_each_value_of_its_fields_type(sample):
    def same_types(record):
        d = record.to_dict()
        assert list(d) == list(record._fields)
        for name, value in d.items():
            field = getattr(record, name)
            assert type(value) is type(field), (type(record).__name__, name)
            if isinstance(field, tuple) and field and isinstance(field[0], R.Record):
                assert value == tuple(r.to_dict() for r in field)
                for nested in field:
                    same_types(nested)
            else:
                assert value == field

    for name in sample.status():
        for record in getattr(sample, name):
            same_types(record)


def test_matching_by_fields(sample):
    match sample.commands.by_command_nocase("drawbuilding"):
        case R.CmdMapItem(Command, EntId, EntLayer):
            assert (Command, EntId, EntLayer) == ("DrawBuilding", "310101", "JMD")
        case _:
            pytest.fail("no match")


def test_constructor_defaults_are_the_readers_defaults_and_types_are_checked():
    # IsNull reads as true, IsMust as false when the file leaves them out.
    item = R.AttrItem(ID="A")
    assert (item.IsNull, item.IsMust, item.AttrLen, item.AttrName) == (True, False, 0, "")
    assert R.AttrEnt("S", [item]).AttrItems == (item,)
    assert R.LayerItem(EntType=["A", "B"]).EntType == ("A", "B")
    assert R.GisLayerItem(MinX=1).MinX == 1.0
    for kwargs, expected in [
        ({"ID": 1}, "str"),
        ({"AttrLen": "4"}, "int"),
        ({"IsMust": 1}, "bool"),
        ({"Nope": ""}, "unexpected keyword"),
    ]:
        with pytest.raises(TypeError, match=expected):
            R.AttrItem(**kwargs)
    with pytest.raises(TypeError, match="tuple of AttrItem"):
        R.AttrEnt("S", [R.GisEntAttrItem()])
    with pytest.raises(TypeError, match="tuple of str"):
        R.LayerItem(EntType=["A", 2])
    with pytest.raises(TypeError, match="multiple values"):
        R.LogicItem("a", ID="b")
    with pytest.raises(TypeError):
        R.Record()


def test_a_record_keeps_its_standard_only_until_every_field_is_read(standard_of):
    import gc
    import weakref

    standard = standard_of({"CADEntAttrSet.xml": '<CADEntAttrSet.Root><Set ID="S"><Attr ID="A">'
                            "<AttrName>名称</AttrName></Attr></Set></CADEntAttrSet.Root>"})
    record, alive = standard.entity_attrs[0], weakref.ref(standard)
    del standard
    gc.collect()
    assert alive() is not None and record.ID == "S"
    assert record.AttrItems[0].AttrName == "名称"
    gc.collect()
    assert alive() is not None  # the attribute's other fields are still to be read
    assert repr(record) == "AttrEnt(ID='S', AttrItems=(AttrItem(ID='A', AttrEName='', AttrName='名称', " \
        "AttrType='', AttrLen=0, DefaultValue='', IsMust=False, IsOnly=False, IsNull=True),))"
    gc.collect()
    assert alive() is None
    assert record.AttrItems[0].to_dict()["AttrName"] == "名称"


def test_records_hold_what_cadcfg_dump_shows(sample):
    """The tool walks the same descriptions on its own: every field of every record agrees."""
    import json
    import os
    import subprocess

    from conftest import BUILD_DIR, SAMPLE_DIR

    tool = BUILD_DIR / "bin" / "cadcfg"
    if not os.access(tool, os.X_OK):
        pytest.skip("no cadcfg in the build")

    def plain(value):  # flags print as 0 and 1
        if isinstance(value, dict):
            return {k: plain(v) for k, v in value.items()}
        if isinstance(value, (list, tuple)):
            return [plain(v) for v in value]
        return int(value) if isinstance(value, bool) else value

    for definition in ("layers", "entities", "entity_attrs", "layer_entities", "subjects", "commands",
                       "checks", "logic", "gis_layers", "gis_attrs", "cad_to_gis"):
        name = getattr(sample, definition).name
        out = subprocess.run([str(tool), "--cfg", str(SAMPLE_DIR), "--format", "json", "dump", name],
                             check=True, capture_output=True, text=True).stdout
        assert json.loads(out) == [plain(r.to_dict()) for r in getattr(sample, definition)], name


def test_field_values_are_the_descriptions_and_unknown_names_raise():
    types = {v: (t, s) for v, _, t, s in cadxmlcfg.field_values("gis-attrs", "DataType")}
    assert types["Short"] == ("Integer", "Int16") and types["Text"] == ("String", None)
    assert [v for v, *_ in cadxmlcfg.field_values("GISLayerDef.xml", "LayerType")] == ["1", "2", "3"]
    assert cadxmlcfg.field_values("layers", "LayerID") == []
    for file, field in (("nosuch", "DataType"), ("gis-attrs", "NoSuch")):
        with pytest.raises(KeyError):
            cadxmlcfg.field_values(file, field)

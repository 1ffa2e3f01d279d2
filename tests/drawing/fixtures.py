#!/usr/bin/python3
"""Small drawings for the drawing tests, beside the sample sheet: fixtures.py OUTDIR."""

import os
import sys

import ezdxf

sys.path.insert(0, os.path.join(os.path.dirname(__file__), "..", "..", "examples", "drawings"))
import make_sheet  # noqa: E402


def control_point(version, encoding, path):
    """One control point on 控制点, its name 北山 in its extended data, in a drawing of that
    version written in that code page."""
    doc = ezdxf.new(version)
    doc.encoding = encoding
    doc.appids.add(make_sheet.APP)
    doc.layers.add("控制点", color=1)
    doc.blocks.new("SJD").add_circle((0, 0), 0.5)
    ref = doc.modelspace().add_blockref("SJD", (510010, 3410010), dxfattribs={"layer": "控制点"})
    make_sheet.coded(ref, "110101", DM="北山", GC="1")
    doc.saveas(path)


def replace_bytes(path, pairs):
    """The file with each placeholder replaced by bytes that no encoder would write."""
    with open(path, "rb") as f:
        data = f.read()
    for old, new in pairs:
        assert old in data, old
        data = data.replace(old, new)
    with open(path, "wb") as f:
        f.write(data)


def write_reading_fixtures(out):
    """Drawings of how a drawing is read: code pages, texts that do not decode, block
    references, entities GDAL passes over, cut-off files."""

    # R2000 in GBK: a control point coded by its Chinese block name, its name in a Chinese
    # ATTRIB tag (GDAL 3.6 gives both undecoded).
    doc = ezdxf.new("R2000")
    doc.encoding = "gbk"
    doc.layers.add("控制点", color=1)
    block = doc.blocks.new("三角点")
    block.add_circle((0, 0), 0.5)
    block.add_attdef("点名", (0.8, 0))
    ref = doc.modelspace().add_blockref("三角点", (510010, 3410010), dxfattribs={"layer": "控制点"})
    ref.add_attrib("点名", "北山", (510010.8, 3410010))
    doc.saveas(os.path.join(out, "r2000-gbk-blocks.dxf"))

    # Code pages as CAD programs spell them; one no table knows; one whose texts are not in it.
    for name, version, encoding, codepage, layer in [
        ("dos932.dxf", "R2000", "cp932", "dos932", "基準点"),
        ("ansi99999.dxf", "R2000", "cp1252", "ANSI_99999", "KZD"),
        ("ansi99999-gbk.dxf", "R2000", "gbk", "ANSI_99999", "控制点"),
        ("sjis-under-936.dxf", "R2000", "cp932", "ANSI_936", "ｱｲｳ"),  # not GBK: B3 ends alone
    ]:
        doc = ezdxf.new(version)
        doc.encoding = encoding
        doc.appids.add(make_sheet.APP)
        doc.layers.add(layer, color=1)
        point = doc.modelspace().add_point((510010, 3410010), dxfattribs={"layer": layer})
        make_sheet.coded(point, "110101", DM=layer)
        doc.saveas(os.path.join(out, name))
        replace_bytes(
            os.path.join(out, name),
            [(b"$DWGCODEPAGE\n  3\n" + doc.header["$DWGCODEPAGE"].encode(),
              b"$DWGCODEPAGE\n  3\n" + codepage.encode())],
        )

    # R2010 is UTF-8: extended data and a layer name in GBK bytes are not.
    doc = make_sheet.new_drawing()
    doc.layers.add("@@LAYER@@")
    point = doc.modelspace().add_point((510010, 3410010), dxfattribs={"layer": "控制点"})
    make_sheet.coded(point, "110101", DM="@@GBK@@")
    doc.saveas(os.path.join(out, "r2010-gbk-xdata.dxf"))
    replace_bytes(
        os.path.join(out, "r2010-gbk-xdata.dxf"),
        [(b"@@GBK@@", "控制点".encode("gbk")), (b"@@LAYER@@", "图层".encode("gbk"))],
    )

    # A valid text of 360 bytes, which GDAL cuts at 255, inside a character.
    doc = make_sheet.new_drawing()
    point = doc.modelspace().add_point((510010, 3410010), dxfattribs={"layer": "控制点"})
    make_sheet.coded(point, "110101", DM="北" * 120)
    doc.saveas(os.path.join(out, "r2010-long-text.dxf"))

    # Block references: their colour as the file gives it (GDAL gives none), a MINSERT of four
    # control points, and entity types GDAL reads nothing from.
    doc = make_sheet.new_drawing()
    msp = doc.modelspace()
    for x, colour in [(0, 256), (10, 3), (20, 0)]:
        make_sheet.symbol(msp, "SJD", (510010 + x, 3410010), "控制点", DM="P%d" % x).dxf.color = colour
    grid = make_sheet.coded(
        msp.add_blockref("SJD", (510050, 3410050), dxfattribs={"layer": "控制点"}), "110101"
    )
    grid.dxf.row_count = grid.dxf.column_count = 2
    grid.dxf.row_spacing = grid.dxf.column_spacing = 5
    msp.add_3dsolid(dxfattribs={"layer": "控制点"})
    msp.add_3dsolid(dxfattribs={"layer": "控制点"})
    image = doc.add_image_def("sheet.png", (100, 100))
    msp.add_image(image, (510000, 3410000), (10, 10), dxfattribs={"layer": "控制点"})
    doc.saveas(os.path.join(out, "block-references.dxf"))

    # Coordinates that are no numbers, and one too large for the extent.
    doc = make_sheet.new_drawing()
    msp = doc.modelspace()
    for start, name in [((float("nan"), 3410060), "无名路"), ((510010, 3410060), "人民路")]:
        road = msp.add_line(start, (510200, 3410060), dxfattribs={"layer": "交通设施"})
        make_sheet.coded(road, "410101", MC=name)
    make_sheet.coded(msp.add_point((1e308, 0), dxfattribs={"layer": "高程点"}), "110301", GC="1")
    doc.saveas(os.path.join(out, "nan.dxf"))

    # Line types by layer in both spellings, and one by block outside any block.
    doc = make_sheet.new_drawing()
    msp = doc.modelspace()
    for linetype, y in [("BYLAYER", 0), ("ByLayer", 10), ("BYBLOCK", 20)]:
        road = msp.add_lwpolyline(
            [(510000, 3410000 + y), (510100, 3410000 + y)],
            dxfattribs={"layer": "交通设施", "linetype": linetype},
        )
        make_sheet.coded(road, "410101", MC="路")
    doc.saveas(os.path.join(out, "lines.dxf"))

    # Cut off: inside ENTITIES, after it, and a section without its ENDSEC.
    whole = os.path.join(out, "r2010-utf8.dxf")
    with open(whole, "rb") as f:
        lines = f.read().split(b"\n")
    entities = lines.index(b"ENTITIES")
    endsec = entities + lines[entities:].index(b"ENDSEC")
    for name, kept in [
        ("cut-in-entities.dxf", lines[: entities + 12]),
        ("cut-after-entities.dxf", lines[: endsec + 6]),
        ("no-endsec.dxf", lines[: endsec - 1] + lines[endsec + 1 :]),
    ]:
        with open(os.path.join(out, name), "wb") as f:
            f.write(b"\n".join(kept) + b"\n")

    # A drawing whose entities carry no handles, as some programs write R12.
    doc = ezdxf.new("R12")
    doc.appids.add(make_sheet.APP)
    doc.layers.add("高程点", color=2)
    msp = doc.modelspace()
    make_sheet.coded(msp.add_point((510030, 3410040), dxfattribs={"layer": "高程点"}), "110301", GC="5")
    make_sheet.coded(msp.add_point((510031, 3410040), dxfattribs={"layer": "高程点"}), "110301", GC="6")
    path = os.path.join(out, "no-handles.dxf")
    doc.saveas(path)
    with open(path, "rb") as f:
        lines = f.read().split(b"\n")
    entities = lines.index(b"ENTITIES")
    end = entities + lines[entities:].index(b"ENDSEC")
    kept = lines[:entities]
    i = entities
    while i < end:
        if lines[i].strip() == b"5" and (i - entities) % 2 == 1:
            i += 2
            continue
        kept.append(lines[i])
        i += 1
    with open(path, "wb") as f:
        f.write(b"\n".join(kept + lines[end:]))

    doc = make_sheet.new_drawing()
    make_sheet.coded(doc.modelspace().add_point((510010, 3410010), dxfattribs={"layer": "控制点"}), "110101")
    doc.saveas(os.path.join(out, "binary.dxf"), fmt="bin")


def main():
    out = sys.argv[1]
    os.makedirs(out, exist_ok=True)
    # GBK bytes under ANSI_936; \U+ escapes where the code page lacks the characters; UTF-8
    # from R2007 on, whatever $DWGCODEPAGE says.
    control_point("R2000", "gbk", os.path.join(out, "r2000-gbk.dxf"))
    control_point("R2004", "cp1252", os.path.join(out, "r2004-escaped.dxf"))
    control_point("R2010", "cp1252", os.path.join(out, "r2010-utf8.dxf"))

    # One point in each colour number.
    doc = ezdxf.new("R2010")
    for colour in range(1, 256):
        doc.modelspace().add_point((colour, 0), dxfattribs={"color": colour})
    doc.saveas(os.path.join(out, "colours.dxf"))

    # A spot height whose code only another application's extended data gives; a spot height
    # without its elevation; a meadow as a hatch.
    doc = make_sheet.new_drawing()
    msp = doc.modelspace()
    point = msp.add_point((510030, 3410040), dxfattribs={"layer": "高程点"})
    point.set_xdata(make_sheet.OTHER_APP, [(1000, "110301"), (1000, "GC=50")])
    doc.saveas(os.path.join(out, "other-app.dxf"))

    doc = make_sheet.new_drawing()
    msp = doc.modelspace()
    make_sheet.coded(msp.add_point((510030, 3410040), dxfattribs={"layer": "高程点"}), "110301")
    doc.saveas(os.path.join(out, "no-elevation.dxf"))

    doc = make_sheet.new_drawing()
    hatch = doc.modelspace().add_hatch(color=256, dxfattribs={"layer": "植被土质"})
    hatch.paths.add_polyline_path(
        [(510120, 3410260), (510180, 3410260), (510180, 3410290), (510120, 3410290)],
        is_closed=True,
    )
    make_sheet.coded(hatch, "810401", LX="草", MC="北草地")
    doc.saveas(os.path.join(out, "hatch.dxf"))

    # A field of every kind of value, for the output formats: see formats_test.cpp.
    doc = make_sheet.new_drawing()
    field = doc.modelspace().add_lwpolyline(
        [(510120, 3410260), (510180, 3410260), (510180, 3410290), (510120, 3410290)],
        close=True,
        dxfattribs={"layer": "植被土质"},
    )
    make_sheet.coded(
        field,
        "810101",
        LX="水田",
        MC="东坝田",
        SP="中华猕猴桃 Actinidia chinensis",
        DC="2024-02-29",
        VT="2024-02-29 13:45:10",
        MJ="3410260.123456789",
        ZS="321",
        BH="9007199254740993",
        YX="true",
        BZ="长" * 80,
        ZB="猕猴桃",
        BZ2="wide",
        BL="3410260.12",
    )
    doc.saveas(os.path.join(out, "formats.dxf"))

    # Spot heights whose elevations some formats write with fewer digits.
    doc = make_sheet.new_drawing()
    msp = doc.modelspace()
    for i, elevation in enumerate(["0.30000000000000004", "1e-20", "8848.86"]):
        point = msp.add_point((510030 + i, 3410040), dxfattribs={"layer": "高程点"})
        make_sheet.coded(point, "110301", GC=elevation)
    doc.saveas(os.path.join(out, "elevations.dxf"))

    write_reading_fixtures(out)

    with open(os.path.join(out, "not-a-drawing.dxf"), "w", encoding="utf-8") as f:
        f.write("this is a note, not a drawing\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())

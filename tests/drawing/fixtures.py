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
    )
    doc.saveas(os.path.join(out, "formats.dxf"))

    # Spot heights whose elevations some formats write with fewer digits.
    doc = make_sheet.new_drawing()
    msp = doc.modelspace()
    for i, elevation in enumerate(["0.30000000000000004", "1e-20", "8848.86"]):
        point = msp.add_point((510030 + i, 3410040), dxfattribs={"layer": "高程点"})
        make_sheet.coded(point, "110301", GC=elevation)
    doc.saveas(os.path.join(out, "elevations.dxf"))

    with open(os.path.join(out, "not-a-drawing.dxf"), "w", encoding="utf-8") as f:
        f.write("this is a note, not a drawing\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())

#!/usr/bin/python3
"""The sample topographic sheet, drawn to the sample standard (examples/cfg), and a copy of it
with one planted fault per rule of `cadcfg drawing check` (README.md beside this script).

    make_sheet.py OUTDIR            writes OUTDIR/sheet.dxf, OUTDIR/faults.dxf and
                                    OUTDIR/faults.json (each planted fault: rule, handle, layer)
    make_sheet.py OUTDIR --size N   writes OUTDIR/sheet-N.dxf only: the sheet repeated until it
                                    holds N entities or more (for the benchmarks)
    make_sheet.py OUTDIR --size N --uncoded
                                    writes OUTDIR/uncoded-N.dxf: the same, every other sheet
                                    without extended data, so that its entities have no code
                                    but the block references named by their block

The drawings are DXF R2010, whose texts are UTF-8 although $DWGCODEPAGE says ANSI_1252, as CAD
programs write them. Entities say their code as described in the README's "Drawings": by the
extended data of the application CADXMLCFG, or as a block reference by the block's name.
"""

import argparse
import json
import math
import os
import sys

import ezdxf

APP = "CADXMLCFG"
OTHER_APP = "SURVEY"  # extended data of another application, which the reader passes over

# The layers of the standard: name, colour number, line type.
LAYERS = [
    ("控制点", 1, "Continuous"),
    ("高程点", 2, "Continuous"),
    ("居民地", 7, "Continuous"),
    ("独立地物", 6, "Continuous"),
    ("交通设施", 8, "Continuous"),
    ("管线设施", 4, "DASHDOT"),
    ("水系设施", 5, "Continuous"),
    ("等高线", 32, "Continuous"),
    ("地貌土质", 32, "Continuous"),
    ("植被土质", 3, "Continuous"),
]

# The symbol blocks of point features and the attributes their references carry.
BLOCKS = {"SJD": ["DM", "DJ", "GC"], "DXD": ["DJ"], "TZGCD": ["GC"], "ST": ["MC", "LX"]}


def new_drawing(layers=LAYERS):
    doc = ezdxf.new("R2010", setup=True)
    doc.header["$DWGCODEPAGE"] = "ANSI_1252"
    doc.appids.add(APP)
    doc.appids.add(OTHER_APP)
    for name, colour, linetype in layers:
        doc.layers.add(name, color=colour, linetype=linetype)
    for name, tags in BLOCKS.items():
        block = doc.blocks.new(name)
        block.add_circle((0, 0), 0.5)
        for i, tag in enumerate(tags):
            block.add_attdef(tag, (0.8, -0.4 * i), dxfattribs={"height": 0.3})
    return doc


def coded(entity, code, **values):
    """The entity's code and attribute values as extended data of the application."""
    entity.set_xdata(APP, [(1000, code)] + [(1000, f"{k}={v}") for k, v in values.items()])
    return entity


def symbol(msp, block, at, layer, **values):
    """A reference to a symbol block with its attributes, and no extended data."""
    ref = msp.add_blockref(block, at, dxfattribs={"layer": layer})
    for i, (tag, value) in enumerate(values.items()):
        ref.add_attrib(tag, value, (at[0] + 0.8, at[1] - 0.4 * i), dxfattribs={"layer": layer})
    return ref


def box(x, y, w, h):
    return [(x, y), (x + w, y), (x + w, y + h), (x, y + h)]


def draw_sheet(msp, x0, y0):
    """The clean sheet with its origin at (x0, y0): every GIS layer of the standard receives
    features, every way of giving a code is used. Returns the entities drawn."""

    def p(x, y):
        return (x0 + x, y0 + y)

    def line(points, layer, closed=False, **attribs):
        return msp.add_lwpolyline(
            [p(*q) for q in points], close=closed, dxfattribs={"layer": layer, **attribs}
        )

    out = []
    # Control points: a block reference coded by its block's name, its values from ATTRIBs; and
    # one coded by extended data whose ATTRIB gives what the extended data does not.
    out.append(symbol(msp, "SJD", p(10, 10), "控制点", DM="北山", DJ="四等", GC="125.3"))
    dxd = symbol(msp, "DXD", p(60, 15), "控制点", DJ="一级")
    out.append(coded(dxd, "110102", DM="D12", GC="98.5"))
    # Spot heights: a point behind another application's extended data, and a symbol.
    point = msp.add_point(p(30, 40), dxfattribs={"layer": "高程点"})
    point.set_xdata(OTHER_APP, [(1000, "station 7"), (1040, 87.25)])
    out.append(coded(point, "110301", GC="87.25"))
    out.append(symbol(msp, "TZGCD", p(45, 42), "高程点", GC="90.1"))
    # Buildings: closed polylines; the one under construction drawn DASHED as its code asks.
    out.append(coded(line(box(100, 100, 30, 20), "居民地", True), "310101", MC="市政府", JG="砼", CS="5"))
    out.append(
        coded(line(box(140, 100, 15, 10), "居民地", True, linetype="DASHED"), "310103", MC="新楼")
    )
    # A landmark: a symbol coded by its block's name.
    out.append(symbol(msp, "ST", p(150, 60), "独立地物", MC="东水塔", LX="砖塔"))
    # Roads: an edge as a LINE, the centre line as a CENTER polyline.
    edge = msp.add_line(p(0, 80), p(200, 80), dxfattribs={"layer": "交通设施"})
    out.append(coded(edge, "410101", MC="人民路", DJ="二级", KD="12.5"))
    centre = line([(0, 86), (100, 86), (200, 87)], "交通设施", linetype="CENTER")
    out.append(coded(centre, "410102", MC="人民路"))
    # Pipelines: a power line by layer; a water main in its own colour and line type.
    out.append(coded(line([(0, 150), (90, 155), (200, 150)], "管线设施"), "510101", LX="架空", DY="110"))
    main = line([(0, 140), (200, 140)], "管线设施", color=140, linetype="DASHED")
    out.append(coded(main, "520101", LX="给水"))
    # Water: a river bank as a spline, a lake as a closed polyline.
    bank = msp.add_open_spline(
        [p(0, 200), p(50, 210), p(100, 195), p(150, 205), p(200, 200)],
        dxfattribs={"layer": "水系设施"},
    )
    out.append(coded(bank, "610101", MC="清河"))
    lake = line([(60, 230), (90, 225), (110, 240), (85, 255), (60, 248)], "水系设施", True)
    out.append(coded(lake, "610201", MC="西湖", LX="天然湖"))
    # Relief: contours as a polyline and a spline, a scarp.
    out.append(coded(line([(0, 300), (80, 310), (200, 305)], "等高线"), "710101", GC="85"))
    contour = msp.add_open_spline(
        [p(0, 320), p(60, 330), p(140, 325), p(200, 330)], dxfattribs={"layer": "等高线"}
    )
    out.append(coded(contour, "710102", GC="90"))
    out.append(coded(line([(20, 280), (60, 282)], "地貌土质"), "720101", BG="1.5"))
    # Vegetation: a paddy field.
    field = line(box(120, 260, 60, 30), "植被土质", True)
    out.append(coded(field, "810101", LX="水田", MC="东坝田"))
    return out


# One fault per rule: what is planted, as the README lists it.
def plant_faults(doc, msp, x0, y0):
    def p(x, y):
        return (x0 + x, y0 + y)

    def line(points, layer, closed=False, **attribs):
        return msp.add_lwpolyline(
            [p(*q) for q in points], close=closed, dxfattribs={"layer": layer, **attribs}
        )

    faults = []

    def fault(rule, entity=None, layer=None):
        faults.append(
            {
                "rule": rule,
                "handle": entity.dxf.handle if entity is not None else "",
                "layer": layer if layer is not None else (entity.dxf.layer if entity else ""),
            }
        )

    # GDAL 3.6 cannot read a spline given by fit points alone.
    spline = msp.add_spline([p(0, 210), p(60, 220), p(120, 205), p(200, 215)])
    spline.dxf.layer = "水系设施"
    coded(spline, "610102", MC="清河")
    fault("unreadable-entity", spline)
    doc.layers.add("TEMP", color=7)
    fault("undefined-layer", None, "TEMP")
    coded(msp.add_point(p(35, 45), dxfattribs={"layer": "TEMP"}), "110301", GC="80")
    fault("no-code", msp.add_line(p(0, 90), p(200, 90), dxfattribs={"layer": "交通设施"}))
    fault("undefined-code", coded(line(box(160, 100, 10, 10), "居民地", True), "399999"))
    fault("wrong-layer", coded(msp.add_point(p(12, 30), dxfattribs={"layer": "控制点"}), "110301", GC="81"))
    rail = msp.add_line(p(0, 70), p(200, 70), dxfattribs={"layer": "交通设施"})
    fault("wrong-entity-type", coded(rail, "410201", MC="京沪线"))
    fault("open-figure", coded(line([(100, 130), (120, 130), (120, 140)], "居民地"), "310102", MC="棚"))
    fault("wrong-colour", coded(line(box(100, 160, 10, 10), "居民地", True, color=1), "310101", MC="红楼"))
    fault("wrong-linetype", coded(line([(0, 95), (200, 95)], "交通设施"), "410102", MC="胜利路"))
    doc.layers.get("等高线").color = 30
    fault("layer-colour", None, "等高线")
    doc.layers.get("水系设施").dxf.linetype = "DASHED"
    fault("layer-linetype", None, "水系设施")
    fault("unmapped-code", coded(line([(100, 175), (140, 175)], "居民地"), "310401"))
    # A polyline of one vertex is a point to GDAL, which no line layer takes.
    fault("geometry-mismatch", coded(line([(150, 75)], "交通设施"), "410101", MC="断头路"))
    fault("attribute-type", coded(line(box(120, 160, 10, 10), "居民地", True), "310101", CS="三"))
    long_name = "东" * 70
    fault("attribute-too-long", symbol(msp, "ST", p(170, 60), "独立地物", MC=long_name))
    road = msp.add_line(p(0, 60), p(200, 60), dxfattribs={"layer": "交通设施"})
    fault("attribute-outside-domain", coded(road, "410101", MC="滨河路", KD="250"))
    # (attribute-missing cannot happen with the sample standard: each field that IsNull
    # forbids to be empty has a DefaultValue or takes the entity code. The tests plant it
    # against a copy of the standard.)
    outside = msp.add_point((x0 + 30000, y0), dxfattribs={"layer": "高程点"})
    fault("outside-extent", coded(outside, "110301", GC="70"))
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("outdir")
    parser.add_argument("--size", type=int, help="write only the sheet repeated to N entities")
    parser.add_argument(
        "--uncoded", action="store_true", help="with --size: every other sheet without codes"
    )
    args = parser.parse_args()
    os.makedirs(args.outdir, exist_ok=True)

    if args.size:
        doc = new_drawing()
        msp = doc.modelspace()
        # Sheets in a square grid over 18 km by 18 km of the standard's extent, overlapping
        # when there are many.
        per_sheet = len(draw_sheet(new_drawing().modelspace(), 0, 0))
        sheets = -(-args.size // per_sheet)
        columns = math.ceil(math.sqrt(sheets))
        step = 18000.0 / columns
        for i in range(sheets):
            x, y = 501000.0 + (i % columns) * step, 3401000.0 + (i // columns) * step
            drawn = draw_sheet(msp, x, y)
            if args.uncoded and i % 2:
                for entity in drawn:
                    entity.discard_xdata(APP)
        name = "uncoded" if args.uncoded else "sheet"
        doc.saveas(os.path.join(args.outdir, f"{name}-{args.size}.dxf"))
        return 0

    x0, y0 = 510000.0, 3410000.0
    doc = new_drawing()
    draw_sheet(doc.modelspace(), x0, y0)
    doc.saveas(os.path.join(args.outdir, "sheet.dxf"))

    doc = new_drawing()
    msp = doc.modelspace()
    draw_sheet(msp, x0, y0)
    faults = plant_faults(doc, msp, x0, y0)
    doc.saveas(os.path.join(args.outdir, "faults.dxf"))
    with open(os.path.join(args.outdir, "faults.json"), "w", encoding="utf-8") as out:
        json.dump(faults, out, ensure_ascii=False, indent=2)
    return 0


if __name__ == "__main__":
    sys.exit(main())

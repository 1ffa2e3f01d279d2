"""The README's Python example, run as it stands: an empty GeoPackage of the GIS layers."""

import os
import re
import subprocess
import sys

import cadxmlcfg
from conftest import SAMPLE_DIR, SOURCE_DIR


def readme_example():
    readme = (SOURCE_DIR / "README.md").read_text(encoding="utf-8")
    section = readme.split("\n## Python\n", 1)[1].split("\n## ", 1)[0]
    return re.search(r"```python\n(.*?)```", section, re.S).group(1)


def test_the_readme_example_writes_the_gis_layers_schema(tmp_path):
    env = dict(os.environ, PYTHONPATH=os.path.dirname(cadxmlcfg.__file__))
    env.pop("CADXMLCFG_DIR", None)  # the example reads the standard beside the library
    subprocess.run([sys.executable, "-c", readme_example()], cwd=tmp_path, env=env, check=True)

    from osgeo import ogr

    sample = cadxmlcfg.Standard(SAMPLE_DIR)
    gpkg = ogr.Open(str(tmp_path / "schema.gpkg"))
    layers = {gpkg.GetLayer(i).GetName(): gpkg.GetLayer(i) for i in range(gpkg.GetLayerCount())}
    assert sorted(layers) == sorted(g.LayerName for g in sample.gis_layers)
    for gis in sample.gis_layers:
        layer = layers[gis.LayerName]
        assert layer.GetFeatureCount() == 0
        assert layer.GetGeomType() == {1: ogr.wkbPoint, 2: ogr.wkbLineString, 3: ogr.wkbPolygon}[gis.LayerType]
        defn = layer.GetLayerDefn()
        fields = [defn.GetFieldDefn(i) for i in range(defn.GetFieldCount())]
        expected = sample.gis_layer_attr_def(gis.Code)
        assert [f.GetName() for f in fields] == [a.AttrCode for a in expected]
        assert [f.GetWidth() for f in fields if f.GetType() == ogr.OFTString] == [
            a.Length for a in expected if a.DataType == "Text"]
        assert [f.IsNullable() for f in fields] == [int(a.IsNull) for a in expected]

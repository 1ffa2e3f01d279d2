"""The type stub against the module: the same names, and answers of the types it declares."""

import ast
import builtins
import subprocess
import sys

import pytest

import cadxmlcfg
from conftest import BUILD_DIR, SOURCE_DIR
from test_lookups import FILE_LOOKUPS, NESTED_LOOKUPS
from test_queries import SAMPLE

STUBS = BUILD_DIR / "python" / "cadxmlcfg-stubs"
MODULES = {"__init__.pyi": cadxmlcfg, "records.pyi": cadxmlcfg.records,
           "definitions.pyi": cadxmlcfg.definitions}


def stub(name):
    return ast.parse((STUBS / name).read_text(encoding="utf-8"))


def top_level(tree):
    names = {}
    for node in tree.body:
        if isinstance(node, (ast.ClassDef, ast.FunctionDef)):
            names[node.name] = node
        elif isinstance(node, ast.AnnAssign):
            names[node.target.id] = node
        elif isinstance(node, ast.ImportFrom) and node.module is None:
            names.update({a.asname or a.name: node for a in node.names if a.asname})
    return names


def declared(cls_node):
    names = {}
    for node in cls_node.body:
        if isinstance(node, ast.FunctionDef):
            names[node.name] = node
        elif isinstance(node, ast.AnnAssign):
            names[node.target.id] = node
        elif isinstance(node, ast.Assign):
            names[node.targets[0].id] = node
    return names


def public(names):
    return {n for n in names if not n.startswith("_") or n in ("__init__", "__version__")}


def test_the_stub_is_the_one_the_module_gives(tmp_path):
    subprocess.run([sys.executable, str(SOURCE_DIR / "python" / "stubgen.py"),
                    str(BUILD_DIR / "python"), str(tmp_path)], check=True)
    for name in MODULES:
        assert (tmp_path / name).read_text() == (STUBS / name).read_text(), name


@pytest.mark.parametrize("name", list(MODULES))
def test_the_stub_declares_what_the_module_has(name):
    module, names = MODULES[name], top_level(stub(name))
    assert public(vars(module)) - {"__doc__"} == public(names)
    for attribute, node in names.items():
        if not isinstance(node, ast.ClassDef) or attribute == "LoadFailure":
            continue
        cls = getattr(module, attribute)
        runtime = public(n for n, v in vars(cls).items()
                         if n != "__init__" or (v.__doc__ or "").startswith("__init__("))
        if isinstance(cls, type) and issubclass(cls, cadxmlcfg.records.Record) and cls is not cadxmlcfg.records.Record:
            runtime |= {"__init__"}
        assert runtime == public(declared(node)) - {"__match_args__"}, attribute
    if name == "__init__.pyi":
        assert [a.targets[0].id for a in names["LoadFailure"].body if isinstance(a, ast.Assign)] == [
            m.name for m in cadxmlcfg.LoadFailure]


class Types:
    """Whether a value is of a type the stub spells, for the types the stub uses."""

    def __init__(self, module):
        self.names = dict(vars(module), records=cadxmlcfg.records, definitions=cadxmlcfg.definitions)

    def resolve(self, node):
        if isinstance(node, ast.Name):
            return getattr(builtins, node.id, None) or self.names[node.id]
        return getattr(self.resolve(node.value), node.attr)

    def of(self, value, node):
        if isinstance(node, ast.Constant):
            return node.value is None and value is None
        if isinstance(node, ast.BinOp):
            return self.of(value, node.left) or self.of(value, node.right)
        if isinstance(node, ast.Subscript) and isinstance(node.value, ast.Name) and node.value.id == "Literal":
            words = node.slice.elts if isinstance(node.slice, ast.Tuple) else [node.slice]
            return value in [w.value for w in words]
        if isinstance(node, ast.Subscript):
            base = self.resolve(node.value)
            args = node.slice.elts if isinstance(node.slice, ast.Tuple) else [node.slice]
            if type(value) is not base:
                return False
            if base is dict:
                return all(self.of(k, args[0]) and self.of(v, args[1]) for k, v in value.items())
            if base is tuple and not (len(args) == 2 and isinstance(args[1], ast.Constant)):
                return len(value) == len(args) and all(self.of(v, a) for v, a in zip(value, args))
            return all(self.of(v, args[0]) for v in value)
        cls = self.resolve(node)
        return type(value) is cls if cls in (str, int, float, bool) else isinstance(value, cls)


def returns(tree, cls, method):
    return declared(top_level(tree)[cls])[method].returns


def test_answers_are_of_the_declared_types(sample):
    init, records, definitions = stub("__init__.pyi"), stub("records.pyi"), stub("definitions.pyi")
    types = Types(cadxmlcfg)
    for query, args, _ in SAMPLE:
        assert types.of(getattr(sample, query)(*args), returns(init, "Standard", query)), query
    assert types.of(sample.status(), returns(init, "Standard", "status"))
    assert types.of(sample.check(), returns(init, "Standard", "check"))
    state = sample.status()["layers"]
    for name, node in declared(top_level(init)["LoadState"]).items():
        if isinstance(node, ast.FunctionDef) and not name.startswith("_"):
            assert types.of(getattr(state, name), node.returns), name

    types = Types(cadxmlcfg.definitions)
    for definition, method, key, _ in FILE_LOOKUPS:
        d = getattr(sample, definition)
        got = getattr(d, method)() if key is None else getattr(d, method)(key)
        assert types.of(got, returns(definitions, type(d).__name__, method)), method

    types = Types(cadxmlcfg.records)
    for definition, _, method, key, _ in NESTED_LOOKUPS:
        record = getattr(sample, definition)[0]
        assert types.of(getattr(record, method)(key), returns(records, type(record).__name__, method))
    for name in ("layers", "entities", "entity_attrs", "layer_entities", "subjects", "commands",
                 "checks", "logic", "gis_layers", "gis_attrs", "cad_to_gis"):
        for record in getattr(sample, name):
            stack = [record]
            while stack:
                r = stack.pop()
                for field in r._fields:
                    value = getattr(r, field)
                    assert types.of(value, returns(records, type(r).__name__, field)), (type(r), field)
                    if isinstance(value, tuple):
                        stack.extend(v for v in value if isinstance(v, cadxmlcfg.records.Record))


def test_every_method_and_class_has_a_docstring():
    for module in MODULES.values():
        for name, cls in vars(module).items():
            if name.startswith("_") or not callable(cls):
                continue
            assert (cls.__doc__ or "").strip(), name
            for member, value in vars(cls).items() if isinstance(cls, type) else ():
                if not member.startswith("_") and callable(value) or isinstance(value, property):
                    assert (value.__doc__ or "").strip(), (name, member)


def test_fields_of_words_the_tools_know_are_typed_as_those_words_or_any_text():
    records = top_level(stub("records.pyi"))
    field_types = declared(records["GisEntAttrItem"])["DataType"].returns
    assert isinstance(field_types, ast.BinOp) and ast.unparse(field_types.right) == "str"
    words = [w.value for w in field_types.left.slice.elts]
    assert "Integer" in words and "Short" in words and "Interger" not in words
    entity_types = ast.unparse(declared(records["EntItem"])["EntType"].returns)
    assert entity_types.startswith("tuple[Literal['INSERT', ") and entity_types.endswith("| str, ...]")
    # Numbers stay numbers, and fields without a vocabulary plain text.
    assert ast.unparse(declared(records["EntItem"])["ColorIndex"].returns) == "int"
    assert ast.unparse(declared(records["EntItem"])["Code"].returns) == "str"

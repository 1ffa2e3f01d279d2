"""Writes the type stub of the cadxmlcfg module from the built module.

    stubgen.py MODULE_DIR STUB_DIR

Imports cadxmlcfg from MODULE_DIR and writes STUB_DIR/__init__.pyi, records.pyi and
definitions.pyi (a stub-only package, "cadxmlcfg-stubs"). Every method and property of the
module starts its docstring with its signature in Python's notation; record fields come from
each record class's __annotations__, and a definition's record class from its record_type. So
the stub follows the descriptions the module is built from, with nothing listed here.
"""

import enum
import os
import sys

HEADER = '"""Type stub of cadxmlcfg, written by stubgen.py from the built module."""\n\n'

# The protocol methods of the two base classes, which are type slots without docstrings.
RECORD_BASE = '''\
class Record:
    """{doc}"""
    _fields: ClassVar[tuple[str, ...]]
    def __eq__(self, other: object) -> bool: ...
    def __hash__(self) -> int: ...
{methods}
'''

DEFINITION_BASE = '''\
_R = TypeVar("_R", bound=records.Record)

class Definition(Sequence[_R]):
    """{doc}"""
    def __len__(self) -> int: ...
    @overload
    def __getitem__(self, index: SupportsIndex) -> _R: ...
    @overload
    def __getitem__(self, index: slice) -> list[_R]: ...
    def __iter__(self) -> Iterator[_R]: ...
    def __eq__(self, other: object) -> bool: ...
    __hash__: ClassVar[None]  # type: ignore[assignment]
{methods}
'''


def split_doc(obj):
    """The signature line of a docstring and the rest of it."""
    doc = (getattr(obj, "__doc__", None) or "").strip()
    first, _, rest = doc.partition("\n")
    return first.strip(), rest.strip()


def local(text, module):
    """Type names as seen from the stub of module ("records" or "definitions" or "")."""
    for sub in ("records", "definitions"):
        text = text.replace("cadxmlcfg.%s." % sub, "" if sub == module else sub + ".")
    return text


def docstring(text, indent):
    text = text.replace("\\", "\\\\").replace('"""', '\\"\\"\\"')
    if text.endswith('"'):
        text = text[:-1] + '\\"'
    return '%s"""%s"""\n' % (indent, text) if text else ""


def members(cls, module, indent="    "):
    """The stub lines of the methods and properties a class defines itself."""
    out = []
    for name, obj in sorted(vars(cls).items()):
        kind = type(obj).__name__
        signature, rest = split_doc(obj)
        if name in vars(cls).get("__annotations__", {}):  # a record's field
            annotation = cls.__annotations__[name]
            out.append(
                "%s@property\n%sdef %s(self) -> %s:\n%s%s    ...\n"
                % (indent, indent, name, annotation, docstring(split_doc(obj)[0], indent + "    "), indent)
            )
        elif kind in ("property", "getset_descriptor"):
            if not signature.startswith("(self) -> "):
                continue
            out.append(
                "%s@property\n%sdef %s%s:\n%s%s    ...\n"
                % (indent, indent, name, local(signature, module), docstring(rest, indent + "    "), indent)
            )
        elif signature.startswith(name + "("):
            out.append(
                "%sdef %s:\n%s%s    ...\n"
                % (indent, local(signature, module), docstring(rest, indent + "    "), indent)
            )
    return "".join(out)


def record_class(cls):
    fields = cls._fields
    init = ", ".join("%s: %s = ..." % (f, cls.__annotations__[f]) for f in fields)
    signature, rest = split_doc(cls)
    return (
        "class %s(Record):\n%s    __match_args__ = %r\n    def __init__(self, %s) -> None: ...\n%s\n"
        % (cls.__name__, docstring(rest, "    "), tuple(fields), init, members(cls, "records"))
    )


def records_stub(cadxmlcfg):
    records = cadxmlcfg.records
    base = records.Record
    out = [HEADER, "from typing import ClassVar, Literal\n\n"]
    out.append(RECORD_BASE.format(doc=base.__doc__, methods=members(base, "records")))
    for name in sorted(vars(records)):
        cls = getattr(records, name)
        if isinstance(cls, type) and cls is not base and issubclass(cls, base):
            out.append("\n" + record_class(cls))
    return "".join(out)


def definitions_stub(cadxmlcfg):
    definitions = cadxmlcfg.definitions
    base = definitions.Definition
    out = [
        HEADER,
        "from collections.abc import Iterator, Sequence\n",
        "from typing import ClassVar, SupportsIndex, TypeVar, overload\n\n",
        "from . import records\n\n",
    ]
    out.append(DEFINITION_BASE.format(doc=base.__doc__, methods=members(base, "definitions")))
    for name in sorted(vars(definitions)):
        cls = getattr(definitions, name)
        if isinstance(cls, type) and cls is not base and issubclass(cls, base):
            record = cls.record_type.__name__
            constants = "".join(
                "    %s: ClassVar[%s]\n" % (n, "type[records.%s]" % v.__name__ if isinstance(v, type) else type(v).__name__)
                for n, v in sorted(vars(cls).items())
                if not n.startswith("_") and isinstance(v, (str, type))
            )
            out.append(
                "\nclass %s(Definition[records.%s]):\n%s%s%s    ...\n"
                % (name, record, docstring(cls.__doc__, "    "), constants, members(cls, "definitions"))
            )
    return "".join(out)


def named_tuple(cls):
    """A named tuple of the module: each field's type is the start of its doc, "(self) -> T"."""
    lines = ["class %s(NamedTuple):\n%s" % (cls.__name__, docstring(cls.__doc__, "    "))]
    for field in cls._fields:
        signature, rest = split_doc(getattr(cls, field))
        default = " = ..." if field in cls._field_defaults else ""
        lines.append("    %s: %s%s\n%s" % (field, signature[len("(self) -> "):], default, docstring(rest, "    ")))
    return "".join(lines) + "\n"


def module_stub(cadxmlcfg):
    out = [
        HEADER,
        "import enum\nimport os\nfrom collections.abc import Iterable\nfrom typing import NamedTuple\n\n",
        "from . import definitions as definitions\nfrom . import records as records\n\n",
        "__version__: str\n\n",
    ]
    for name in sorted(vars(cadxmlcfg)):
        obj = getattr(cadxmlcfg, name)
        if name.startswith("_") or name in ("records", "definitions"):
            continue
        if isinstance(obj, type) and issubclass(obj, BaseException):
            base = obj.__bases__[0].__name__
            out.append("class %s(%s):\n%s    ...\n\n" % (name, base, docstring(obj.__doc__, "    ")))
        elif isinstance(obj, type) and issubclass(obj, tuple) and hasattr(obj, "_fields"):
            out.append(named_tuple(obj))
        elif isinstance(obj, type) and issubclass(obj, enum.Enum):
            out.append("class %s(enum.Enum):\n%s" % (name, docstring(obj.__doc__, "    ")))
            out.extend("    %s = %r\n" % (m.name, m.value) for m in obj)
            out.append("\n")
        elif isinstance(obj, type):
            # A class of the module made on a generic base (list[Finding]) names it as written.
            bases = ", ".join(repr(b).replace("cadxmlcfg.", "") for b in getattr(obj, "__orig_bases__", ()))
            out.append("class %s%s:\n%s%s\n" % (name, "(%s)" % bases if bases else "", docstring(obj.__doc__, "    "),
                                                members(obj, "") or "    ...\n"))
        elif callable(obj):
            signature, rest = split_doc(obj)
            out.append("def %s:\n%s    ...\n\n" % (local(signature, ""), docstring(rest, "    ")))
    return "".join(out)


def main():
    module_dir, stub_dir = sys.argv[1], sys.argv[2]
    sys.path.insert(0, module_dir)
    import cadxmlcfg

    os.makedirs(stub_dir, exist_ok=True)
    for name, text in (
        ("__init__.pyi", module_stub(cadxmlcfg)),
        ("records.pyi", records_stub(cadxmlcfg)),
        ("definitions.pyi", definitions_stub(cadxmlcfg)),
    ):
        path = os.path.join(stub_dir, name)
        with open(path + ".tmp", "w", encoding="utf-8") as f:
            f.write(text.rstrip("\n") + "\n")
        os.replace(path + ".tmp", path)


if __name__ == "__main__":
    main()

// The Python module cadxmlcfg: a drawing standard read, queried and checked from Python, through
// the same shared library as a C++ host, so that both read one standard alike.
//
// What follows from the descriptions is made from them at import: the record classes
// (RecordClasses.cpp), the definition classes with their lookups (DefinitionClasses.cpp) and the
// Standard's attribute per file. The 22 queries, the load states and the checker's findings are
// typed and written here once. Every docstring starts with the signature in Python's own
// notation; the stub generator (stubgen.py) reads them.

#include <pybind11/pybind11.h>

#include <deque>
#include <string>
#include <vector>

#include <cadxmlcfg/core/Description.h>
#include <cadxmlcfg/core/ReadListener.h>
#include <cadxmlcfg/facade/Standard.h>

#include "DefinitionClasses.h"
#include "RecordClasses.h"
#include "Utf8Str.h"

#ifdef CADXMLCFG_PYTHON_CHECKER
#include <cadxmlcfg/tools/Checker.h>
#endif

namespace py = pybind11;

namespace cadpy {
namespace {

using cadxmlcfg::Descriptions;
using cadxmlcfg::LoadFailure;

// Docstrings live as long as the module; "{Type}" names the record class of a record type.
const char* Doc(const std::string& text) {
    static std::deque<std::string> docs;
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const std::size_t close = text[i] == '{' ? text.find('}', i) : std::string::npos;
        if (close == std::string::npos) {
            out += text[i];
            continue;
        }
        const std::string type = text.substr(i + 1, close - i - 1);
        const RecordClass* c = RecordClassOfType(type.c_str());
        if (!c) throw std::runtime_error("no record class for " + type);
        out += "cadxmlcfg.records." + c->name;
        i = close;
    }
    docs.push_back(out);
    return docs.back().c_str();
}

// --- Conversions of the queries' answers ---------------------------------------------------

py::object TextOrNone(int found, const CString& text) {
    return found ? Str(text.str()) : py::object(py::none());
}

py::list Texts(const CStringArray& texts) {
    py::list list;
    for (int i = 0; i < texts.GetSize(); ++i) list.append(Str(texts.GetAt(i).str()));
    return list;
}

template <class T>
py::object RecordOf(const T& item, const char* type) {
    const RecordClass* c = RecordClassOfType(type);
    PyObject* record = c ? NewRecord(*c, &item) : nullptr;
    if (!record) throw py::error_already_set();
    return py::reinterpret_steal<py::object>(record);
}

template <class T>
py::list RecordsOf(const std::vector<T>& items, const char* type) {
    py::list list;
    for (const T& item : items) list.append(RecordOf(item, type));
    return list;
}

// Runs a query with the GIL released: it may load definitions.
template <class F>
auto Released(F&& run) -> decltype(run()) {
    py::gil_scoped_release release;
    return run();
}

std::string PathBytes(const py::object& path) {
    py::object os = py::module_::import("os");
    py::object spelled = os.attr("fspath")(path);  // TypeError for anything else
    if (PyUnicode_Check(spelled.ptr())) spelled = os.attr("fsencode")(spelled);
    return std::string(PyBytes_AS_STRING(spelled.ptr()),
                       static_cast<std::size_t>(PyBytes_GET_SIZE(spelled.ptr())));
}

// The directory a standard reads now: its own, or that of the process-wide standard's files.
std::string DirectoryOf(Holder& holder) {
    if (!holder.directory().empty()) return holder.directory();
    const std::string path = holder.standard().PathOf(*Descriptions().front()).str();
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash ? slash : 1);
}

// --- Load states and findings --------------------------------------------------------------

struct LoadState {
    bool loaded = false, tried = false;
    LoadFailure failure = LoadFailure::None;
    std::string message, path, root;
    long line = 0, column = 0;
};

struct Finding {
    std::string file, severity, rule, message;
    long line = 0, column = 0;
};

py::object g_loadFailure;  // the enum class

#ifdef CADXMLCFG_PYTHON_CHECKER
template <class S>
auto RunChecksOn(S& standard, const cadxmlcfg::tools::CheckOptions& options, int)
    -> decltype(cadxmlcfg::tools::RunChecks(standard, options)) {
    return cadxmlcfg::tools::RunChecks(standard, options);
}
template <class S>
cadxmlcfg::tools::CheckReport RunChecksOn(S&, const cadxmlcfg::tools::CheckOptions& options, long) {
    return cadxmlcfg::tools::RunChecks(options);
}
#endif

py::list Check(Holder& holder, const py::object& ignore) {
#ifdef CADXMLCFG_PYTHON_CHECKER
    cadxmlcfg::tools::CheckOptions options;
    options.cfgDir = DirectoryOf(holder);
    for (py::handle rule : py::iter(ignore)) {
        std::string id;
        if (!Utf8Of(rule.ptr(), id)) {
            if (!PyErr_Occurred()) WrongType("check", "ignore", "an iterable of str", rule.ptr());
            throw py::error_already_set();
        }
        options.ignored.insert(id);
    }
    const cadxmlcfg::tools::CheckReport report =
        Released([&] { return RunChecksOn(holder.standard(), options, 0); });
    if (!report.ran) {
        PyErr_SetString(PyExc_OSError, report.error.c_str());
        throw py::error_already_set();
    }
    py::list findings;
    for (const cadxmlcfg::tools::Diagnostic& d : report.diagnostics)
        findings.append(Finding{d.file, cadxmlcfg::tools::SeverityName(d.severity), d.rule,
                                d.message, d.line, d.column});
    return findings;
#else
    (void)holder;
    (void)ignore;
    PyErr_SetString(PyExc_NotImplementedError, "cadxmlcfg was built without the checker");
    throw py::error_already_set();
#endif
}

void DefineStates(py::module_& m) {
    py::list members;
    const std::pair<const char*, LoadFailure> failures[] = {
        {"NONE", LoadFailure::None},
        {"MISSING", LoadFailure::Missing},
        {"NOT_REGULAR_FILE", LoadFailure::NotRegularFile},
        {"UNREADABLE", LoadFailure::Unreadable},
        {"NOT_WELL_FORMED", LoadFailure::NotWellFormed},
        {"WRONG_ROOT", LoadFailure::WrongRoot},
        {"OVER_LIMIT", LoadFailure::OverLimit},
    };
    for (const auto& f : failures)
        members.append(py::make_tuple(f.first, static_cast<int>(f.second)));
    g_loadFailure = py::module_::import("enum").attr("Enum")("LoadFailure", members,
                                                             py::arg("module") = "cadxmlcfg");
    g_loadFailure.attr("__doc__") =
        "Why a definition file was not loaded: NONE (it loaded, or no load was tried yet), "
        "MISSING (no such file, or it could not be opened), NOT_REGULAR_FILE (a directory, FIFO "
        "or device in its place), UNREADABLE (reading failed before its end), NOT_WELL_FORMED "
        "(not well-formed XML), WRONG_ROOT (another document element), OVER_LIMIT (over a limit "
        "on hostile files).";
    m.attr("LoadFailure") = g_loadFailure;

    py::class_<LoadState>(m, "LoadState", "What became of loading one definition file; immutable.")
        .def_property_readonly(
            "loaded", [](const LoadState& s) { return s.loaded; },
            "(self) -> bool\n\nWhether the definition is loaded.")
        .def_property_readonly(
            "tried", [](const LoadState& s) { return s.tried; },
            "(self) -> bool\n\nWhether a load was tried (it loaded, or failed as failure says).")
        .def_property_readonly(
            "failure",
            [](const LoadState& s) { return g_loadFailure(static_cast<int>(s.failure)); },
            "(self) -> LoadFailure\n\nWhy the file did not load; NONE when it did.")
        .def_property_readonly(
            "message", [](const LoadState& s) { return Str(s.message); },
            "(self) -> str\n\nThe reason in words, with libxml2's message where it has one.")
        .def_property_readonly(
            "root", [](const LoadState& s) { return Str(s.root); },
            "(self) -> str\n\nFor WRONG_ROOT, the document element the file has; else empty.")
        .def_property_readonly(
            "line", [](const LoadState& s) { return s.line; },
            "(self) -> int\n\nWhere the reading stopped, from 1; 0 when not known.")
        .def_property_readonly(
            "column", [](const LoadState& s) { return s.column; },
            "(self) -> int\n\nThe column where the reading stopped; 0 when not known.")
        .def_property_readonly(
            "path", [](const LoadState& s) { return Str(s.path); },
            "(self) -> str\n\nThe file of the last try, or the one a load would read.")
        .def(
            "__repr__",
            [](const LoadState& s) {
                return py::str(
                           "LoadState(loaded={}, failure={}, path={!r}, line={}, "
                           "message={!r})")
                    .format(s.loaded, g_loadFailure(static_cast<int>(s.failure)).attr("name"),
                            Str(s.path), s.line, Str(s.message));
            },
            "__repr__(self) -> str");

    py::class_<Finding>(m, "Finding", "One finding of the standard's checker; immutable.")
        .def_property_readonly(
            "file", [](const Finding& f) { return Str(f.file); },
            "(self) -> str\n\nThe path of the definition file it is about.")
        .def_property_readonly(
            "line", [](const Finding& f) { return f.line; },
            "(self) -> int\n\nIts line, from 1; 0 when not known.")
        .def_property_readonly(
            "column", [](const Finding& f) { return f.column; },
            "(self) -> int\n\nIts column, from 1; 0 when not known.")
        .def_property_readonly(
            "severity", [](const Finding& f) { return Str(f.severity); },
            "(self) -> str\n\n\"error\", \"warning\" or \"note\".")
        .def_property_readonly(
            "rule", [](const Finding& f) { return Str(f.rule); },
            "(self) -> str\n\nThe id of the checker's rule.")
        .def_property_readonly(
            "message", [](const Finding& f) { return Str(f.message); },
            "(self) -> str\n\nWhat the rule found, in words.")
        .def(
            "__repr__",
            [](const Finding& f) {
                return py::str("Finding({!r}, {}, {}, {!r}, {!r}, {!r})")
                    .format(Str(f.file), f.line, f.column, Str(f.severity), Str(f.rule),
                            Str(f.message));
            },
            "__repr__(self) -> str");
}

// --- The Standard --------------------------------------------------------------------------

using Query1 = int (cadxmlcfg::Standard::*)(CString, CString&);
using Query2 = int (cadxmlcfg::Standard::*)(CString, CString, CString&);

auto TextQuery(Query1 query) {
    return [query](Holder& h, const Key& key) {
        CString out;
        const int found = Released([&] { return (h.standard().*query)(CString(key.text), out); });
        return TextOrNone(found, out);
    };
}

auto TextQuery2(Query2 query) {
    return [query](Holder& h, const Key& first, const Key& second) {
        CString out;
        const int found = Released(
            [&] { return (h.standard().*query)(CString(first.text), CString(second.text), out); });
        return TextOrNone(found, out);
    };
}

void DefineQueries(py::class_<Holder>& cls) {
    using S = cadxmlcfg::Standard;
    const auto code = py::arg("code");

    // Layer queries.
    cls.def(
        "all_layer_groups",
        [](Holder& h) {
            CStringArray groups;
            Released([&] { return h.standard().getAllLayerGroup(groups); });
            return Texts(groups);
        },
        Doc("all_layer_groups(self) -> list[str]\n\nThe distinct layer group names in file "
            "order (getAllLayerGroup); empty when the layers did not load."));
    cls.def(
        "layers_by_group",
        [](Holder& h, const Key& group) {
            CStringArray layers;
            Released([&] { return h.standard().getLayerByGroup(CString(group.text), layers); });
            return Texts(layers);
        },
        py::arg("group"),
        Doc("layers_by_group(self, group: str) -> list[str]\n\nThe layer IDs of a group, the "
            "group name compared ignoring ASCII letter case, in file order (getLayerByGroup)."));
    cls.def(
        "layer_def_by_name",
        [](Holder& h, const Key& name) {
            CLayerDef::LayerItem layer;
            const int found =
                Released([&] { return h.standard().getLayerDefByName(CString(name.text), layer); });
            return found ? RecordOf(layer, "CLayerDef::LayerItem") : py::object(py::none());
        },
        py::arg("name"),
        Doc("layer_def_by_name(self, name: str) -> {CLayerDef::LayerItem} | None\n\nThe first "
            "layer whose LayerName equals name, ASCII letter case ignored (getLayerDefByName)."));
    cls.def(
        "layer_def_by_code",
        [](Holder& h, const Key& key) {
            CLayerDef::LayerItem layer;
            const int found =
                Released([&] { return h.standard().getLayerDefByCode(CString(key.text), layer); });
            return found ? RecordOf(layer, "CLayerDef::LayerItem") : py::object(py::none());
        },
        code,
        Doc("layer_def_by_code(self, code: str) -> {CLayerDef::LayerItem} | None\n\nThe first "
            "layer whose LayerID equals code, ASCII letter case ignored (getLayerDefByCode)."));

    // Entity and attribute queries.
    cls.def("entity_des_by_code", TextQuery(&S::getEntityDesByCode), code,
            Doc("entity_des_by_code(self, code: str) -> str | None\n\nDes of the first entity "
                "whose Code equals code, letter case counting (getEntityDesByCode)."));
    cls.def("entity_code_by_des", TextQuery(&S::getEntityCodeByDes), py::arg("des"),
            Doc("entity_code_by_des(self, des: str) -> str | None\n\nCode of the first entity "
                "whose Des equals des, letter case counting (getEntityCodeByDes)."));
    cls.def("cad_attr_code_by_code", TextQuery(&S::getCadAttrCodebyCode), code,
            Doc("cad_attr_code_by_code(self, code: str) -> str | None\n\nAttributeID of the "
                "first entity whose Code equals code, letter case counting "
                "(getCadAttrCodebyCode)."));
    cls.def("entity_layer_by_code", TextQuery(&S::getEntityLayerByCode), code,
            Doc("entity_layer_by_code(self, code: str) -> str | None\n\nLayerName of the layer "
                "(LayerID matched ignoring ASCII letter case) of the first entity whose Code "
                "equals code, letter case counting (getEntityLayerByCode)."));
    cls.def(
        "cur_entity_class",
        [](Holder& h) {
            CStringArray codes;
            Released([&] { return h.standard().getCurEntityClass(codes); });
            return Texts(codes);
        },
        Doc("cur_entity_class(self) -> list[str]\n\nAll distinct entity codes in file order "
            "(getCurEntityClass); empty when the entities did not load."));
    cls.def(
        "entity_type_by_layer",
        [](Holder& h, const Key& layer) -> py::object {
            CStringArray codes, descriptions;
            const int found = Released([&] {
                return h.standard().getEntityTypeByLayer(CString(layer.text), codes, descriptions);
            });
            if (!found) return py::none();
            py::list pairs;
            for (int i = 0; i < codes.GetSize() && i < descriptions.GetSize(); ++i)
                pairs.append(
                    py::make_tuple(Str(codes.GetAt(i).str()), Str(descriptions.GetAt(i).str())));
            return std::move(pairs);
        },
        py::arg("layer"),
        Doc("entity_type_by_layer(self, layer: str) -> list[tuple[str, str]] | None\n\nThe "
            "(code, description) of each entity listed for a layer (LayerID matched letter "
            "case counting, first record), skipping entries that name no entity; None when no "
            "record lists the layer (getEntityTypeByLayer)."));
    cls.def(
        "entity_attr_def_by_code",
        [](Holder& h, const Key& setId) -> py::object {
            std::vector<CEntAttrDef::AttrItem> items;
            const int found = Released(
                [&] { return h.standard().getEntityAttrDefByCode(CString(setId.text), items); });
            if (!found) return py::none();
            return RecordsOf(items, "CEntAttrDef::AttrItem");
        },
        py::arg("set_id"),
        Doc("entity_attr_def_by_code(self, set_id: str) -> list[{CEntAttrDef::AttrItem}] | "
            "None\n\nThe attribute definitions of the first attribute set whose ID equals "
            "set_id, letter case counting; None when there is none (getEntityAttrDefByCode)."));
    cls.def(
        "field_attr_def",
        [](Holder& h, const Key& setId, const Key& attrId) -> py::object {
            CEntAttrDef::AttrItem item;
            const int found = Released([&] {
                return h.standard().getFieldAttrDef(CString(setId.text), CString(attrId.text),
                                                    item);
            });
            return found ? RecordOf(item, "CEntAttrDef::AttrItem") : py::object(py::none());
        },
        py::arg("set_id"), py::arg("attr_id"),
        Doc("field_attr_def(self, set_id: str, attr_id: str) -> {CEntAttrDef::AttrItem} | "
            "None\n\nThe last attribute definition of a set (ID matched letter case counting) "
            "whose ID equals attr_id, ASCII letter case ignored (getFieldAttrDef)."));

    // GIS conversion queries.
    cls.def(
        "gis_layer_def",
        [](Holder& h, const Key& key) -> py::object {
            CGisLayerDef::LayerItem layer;
            const int found =
                Released([&] { return h.standard().getGisLayerDef(CString(key.text), layer); });
            return found ? RecordOf(layer, "CGisLayerDef::LayerItem") : py::object(py::none());
        },
        code,
        Doc("gis_layer_def(self, code: str) -> {CGisLayerDef::LayerItem} | None\n\nThe first "
            "GIS layer whose Code equals code, letter case counting (getGisLayerDef)."));
    cls.def("code_to_attr_code", TextQuery(&S::code2AttrCode), code,
            Doc("code_to_attr_code(self, code: str) -> str | None\n\nAttrCode of the first GIS "
                "layer whose Code equals code, letter case counting (code2AttrCode)."));
    cls.def(
        "gis_layer_attr_def",
        [](Holder& h, const Key& key) -> py::object {
            std::vector<CGisEntAttrDef::AttrItem> items;
            const int found =
                Released([&] { return h.standard().getGisLayerAttrDef(CString(key.text), items); });
            if (!found) return py::none();
            return RecordsOf(items, "CGisEntAttrDef::AttrItem");
        },
        code,
        Doc("gis_layer_attr_def(self, code: str) -> list[{CGisEntAttrDef::AttrItem}] | None\n\n"
            "The fields of the GIS attribute set that the GIS layer of that code names; None "
            "when the layer or its set is not found (getGisLayerAttrDef)."));
    cls.def("gis_field_code_by_name", TextQuery2(&S::getGisFieldCodeByName), py::arg("set_id"),
            py::arg("name"),
            Doc("gis_field_code_by_name(self, set_id: str, name: str) -> str | None\n\n"
                "AttrCode of the first field of a GIS attribute set (ID matched letter case "
                "counting) whose AttrName equals name, ASCII letter case ignored "
                "(getGisFieldCodeByName)."));
    cls.def("gis_field_name_by_code", TextQuery2(&S::getGisFieldNameByCode), py::arg("set_id"),
            code,
            Doc("gis_field_name_by_code(self, set_id: str, code: str) -> str | None\n\n"
                "AttrName of the first field of a GIS attribute set whose AttrCode equals code, "
                "ASCII letter case ignored (getGisFieldNameByCode)."));
    cls.def(
        "entity_gis_attr_map",
        [](Holder& h, const Key& key) -> py::object {
            std::vector<CCADtoGISDef::AttrItem> pairs;
            const int found = Released(
                [&] { return h.standard().getEntityGISAttrMap(CString(key.text), pairs); });
            if (!found) return py::none();
            return RecordsOf(pairs, "CCADtoGISDef::AttrItem");
        },
        code,
        Doc("entity_gis_attr_map(self, code: str) -> list[{CCADtoGISDef::AttrItem}] | None\n\n"
            "The attribute pairs of the first mapping record of a CAD entity code, letter case "
            "counting (getEntityGISAttrMap)."));
    cls.def("gis_layer_code", TextQuery(&S::getGISLayerCode), code,
            Doc("gis_layer_code(self, code: str) -> str | None\n\nGISLayerCode of the first "
                "mapping record that targets the GIS layer code, letter case counting "
                "(getGISLayerCode)."));
    cls.def("cad_to_gis_layer", TextQuery(&S::CAD2GisLayer), code,
            Doc("cad_to_gis_layer(self, code: str) -> str | None\n\nCADEntityCode of the first "
                "mapping record that targets the GIS layer code, letter case counting "
                "(CAD2GisLayer)."));
    cls.def("cad_fcode_by_gis_fcode", TextQuery2(&S::getCadFCodeByGisFCode), code,
            py::arg("field_code"),
            Doc("cad_fcode_by_gis_fcode(self, code: str, field_code: str) -> str | None\n\n"
                "CADAttCode of the first pair, in the first mapping record of the GIS layer code, "
                "whose GISAttCode equals field_code, ASCII letter case ignored "
                "(getCadFCodeByGisFCode)."));
    cls.def(
        "is_gis_field_natrue_attr",
        [](Holder& h, const Key& key, const Key& fieldCode) {
            return Released([&] {
                       return h.standard().IsGisFieldNatrueAttr(CString(key.text),
                                                                CString(fieldCode.text));
                   }) != 0;
        },
        code, py::arg("field_code"),
        Doc("is_gis_field_natrue_attr(self, code: str, field_code: str) -> bool\n\nWhether "
            "that pair exists and its IsNatrueAttr is nonzero (IsGisFieldNatrueAttr)."));
}

void DefineStandard(py::module_& m) {
    py::class_<Holder> cls(
        m, "Standard",
        "The drawing standard of one directory: its eleven definition files, each loaded on "
        "first use and tried again on each use until it loads, and the queries that join them. "
        "A file that is missing or refused is a definition that is not loaded, never an error; "
        "status() says why. Safe to use from several threads; loads and queries release the "
        "GIL.");
    cls.def(py::init([](const py::object& path) { return new Holder(PathBytes(path)); }),
            py::arg("path"),
            "__init__(self, path: str | bytes | os.PathLike[str] | os.PathLike[bytes]) -> "
            "None\n\nThe standard whose definition files are in the directory path. Nothing is "
            "read until a definition is used.");
    cls.def_property_readonly(
        "directory", [](Holder& h) { return Str(DirectoryOf(h)); },
        "(self) -> str\n\nThe directory the definitions are read from, now (for the process-wide "
        "standard, as $CADXMLCFG_DIR and the library's place say).");
    for (std::size_t i = 0; i < Descriptions().size(); ++i) {
        const cadxmlcfg::FileDescription& file = *Descriptions()[i];
        cls.def_property_readonly(
            DefinitionAttribute(i).c_str(), py::cpp_function([i](py::handle self) {
                PyObject* d = NewDefinition(self.ptr(), self.cast<Holder&>(), i);
                if (!d) throw py::error_already_set();
                return py::reinterpret_steal<py::object>(d);
            }),
            Doc("(self) -> " + DefinitionClass(i) + "\n\nThe records of " + file.fileName +
                " and its lookups."));
    }
    cls.def(
        "status",
        [](Holder& h) {
            py::dict states;
            for (std::size_t i = 0; i < Descriptions().size(); ++i) {
                const cadxmlcfg::Standard::LoadState s =
                    Released([&] { return h.standard().Load(*Descriptions()[i]); });
                states[py::str(DefinitionAttribute(i))] =
                    LoadState{s.loaded,     s.tried, s.failure, s.message,
                              s.path.str(), s.root,  s.line,    s.column};
            }
            return states;
        },
        "status(self) -> dict[str, LoadState]\n\nLoads each definition as its first use does "
        "and says how that went, by the Standard's attribute name (\"layers\", "
        "\"entity_attrs\", ...), in the library's order of the files.");
    cls.def("check", &Check, py::arg("ignore") = py::tuple(),
            "check(self, ignore: Iterable[str] = ()) -> list[Finding]\n\nRuns the standard's "
            "checker over the directory and returns its findings in file and line order, "
            "leaving out those of the rule ids in ignore. Raises OSError when the directory "
            "cannot be read at all.");
    cls.def(
        "__reduce__",
        [](py::handle self) {
            return py::make_tuple(py::type::of(self),
                                  py::make_tuple(Str(DirectoryOf(self.cast<Holder&>()))));
        },
        "__reduce__(self) -> tuple[object, ...]\n\nPickles the standard as its directory, as "
        "given (the process-wide standard as the directory it reads now), so that another "
        "process opens a standard of the same files; what was loaded is read again there.");
    cls.def(
        "__repr__",
        [](Holder& h) {
            return py::str(h.directory().empty() ? "<cadxmlcfg.Standard (process-wide) {!r}>"
                                                 : "<cadxmlcfg.Standard {!r}>")
                .format(Str(DirectoryOf(h)));
        },
        "__repr__(self) -> str");
    DefineQueries(cls);
}

}  // namespace
}  // namespace cadpy

PYBIND11_MODULE(cadxmlcfg, m) {
    using namespace cadpy;
    py::options options;
    options.disable_function_signatures();
    m.doc() =
        "A drawing standard read, queried and checked: the definitions of a directory as "
        "sequences of immutable records, their lookups and the library's queries, answered by "
        "the same library a CAD host links.";
    m.attr("__version__") = CADXMLCFG_VERSION;
    py::object modules = py::module_::import("sys").attr("modules");

    py::module_ records =
        m.def_submodule("records", "The record classes, one per level of the definition files.");
    if (!InitRecords(records.ptr())) throw py::error_already_set();
    modules["cadxmlcfg.records"] = records;
    py::module_ definitions = m.def_submodule(
        "definitions", "The definition classes, one per definition file, with its lookups.");
    if (!InitDefinitions(definitions.ptr())) throw py::error_already_set();
    modules["cadxmlcfg.definitions"] = definitions;
    py::module_::import("collections.abc")
        .attr("Sequence")
        .attr("register")(definitions.attr("Definition"));

    DefineStates(m);
    DefineStandard(m);
    m.def(
        "default",
        []() {
            // The process-wide standard, one Python object for the life of the process.
            static py::object* standard =
                new py::object(py::cast(new Holder(), py::return_value_policy::take_ownership));
            return *standard;
        },
        "default() -> Standard\n\nThe process-wide standard, that of the library's C++ "
        "interface CADXmlCfg: the cfg directory beside the library, or $CADXMLCFG_DIR when it "
        "is set and not empty at the moment a definition loads.");
    m.def(
        "field_values",
        [](const std::string& file, const std::string& field) {
            const cadxmlcfg::FileDescription* d = cadxmlcfg::FindDescription(file.c_str());
            const cadxmlcfg::FieldDescription* f = d ? d->Field(field.c_str()) : nullptr;
            if (!f) throw py::key_error("no field " + field + " in " + file);
            py::list out;
            if (f->values)
                for (const cadxmlcfg::ValueTerm& t : f->values->terms)
                    out.append(py::make_tuple(
                        t.value, t.meaning, t.gdal ? py::object(py::str(t.gdal)) : py::none(),
                        t.gdalSubtype ? py::object(py::str(t.gdalSubtype)) : py::none()));
            return out;
        },
        "field_values(file: str, field: str) -> list[tuple[str, str, str | None, str | None]]"
        "\n\nThe values of a field that mean something of their own to the drawing features, "
        "from the library's descriptions: (value, meaning, GDAL type, GDAL subtype) each, the "
        "GDAL names where GDAL has one (the field type and subtype a GIS field type becomes: "
        "\"Integer\", \"Int16\"). Words compare ignoring letter case. Empty for a field the "
        "tools take as written; KeyError for a file or field that is none (file by its short or "
        "file name, field by its member's name).");
}

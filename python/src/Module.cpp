// The Python module cadxmlcfg: a drawing standard read, queried and checked from Python, through
// the same shared library as a C++ host, so that both read one standard alike.
//
// What follows from the descriptions is made from them at import: the record classes
// (RecordClasses.cpp), the definition classes with their lookups (DefinitionClasses.cpp), the
// Standard's attribute per file, and the queries with their docstrings (from the library's
// query descriptions). The load states are typed and written here once; the capabilities of the
// tools library (checks, export, diff, report) in Tools.cpp. Every docstring starts with the
// signature in Python's own notation; the stub generator (stubgen.py) reads them.

#include <pybind11/pybind11.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <deque>
#include <string>
#include <utility>
#include <vector>

#include <cadxmlcfg/core/Description.h>
#include <cadxmlcfg/core/QueryDescription.h>
#include <cadxmlcfg/core/ReadListener.h>
#include <cadxmlcfg/facade/Standard.h>

#include "DefinitionClasses.h"
#include "RecordClasses.h"
#include "Tools.h"
#include "Utf8Str.h"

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

// Runs a query with the GIL released: it may load definitions.
template <class F>
auto Released(F&& run) -> decltype(run()) {
    py::gil_scoped_release release;
    return run();
}

// --- Load states and findings --------------------------------------------------------------

struct LoadState {
    bool loaded = false, tried = false;
    LoadFailure failure = LoadFailure::None;
    std::string message, path, root;
    long line = 0, column = 0;
};

py::object g_loadFailure;  // the enum class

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
}

// --- The Standard --------------------------------------------------------------------------

// The queries, each defined from its description: its name, its arguments by their names in
// snake case, its answer converted from its out-parameters, and its docstring.

using cadxmlcfg::QueryDescription;
using OutKind = cadxmlcfg::QueryOutput::Kind;

std::string SnakeCase(const std::string& name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        const bool capital = c >= 'A' && c <= 'Z';
        if (capital && i > 0 && name[i - 1] >= 'a' && name[i - 1] <= 'z') out += '_';
        out += capital ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return out;
}

// A name that lives as long as the module, for py::arg.
const char* Kept(const std::string& text) {
    static std::deque<std::string> names;
    names.push_back(text);
    return names.back().c_str();
}

// An out-parameter as Python sees it: str, list of str, record, list of records.
py::object OutValue(const cadxmlcfg::QueryOutput& output, const cadxmlcfg::QueryAnswer::Value& v) {
    const cadxmlcfg::LevelDescription* level = output.of.Level();
    const auto record = [&](const void* r) {
        PyObject* made = level ? NewRecord(RecordClassOf(*level), r) : nullptr;
        if (!made) throw py::error_already_set();
        return py::reinterpret_steal<py::object>(made);
    };
    switch (output.kind) {
        case OutKind::Text:
            return Str(v.texts.empty() ? std::string() : v.texts.front());
        case OutKind::Record:
            if (v.records.empty()) return py::none();
            return record(v.records.front());
        case OutKind::Texts:
        case OutKind::Records:
            break;
    }
    py::list list;
    for (const std::string& text : v.texts) list.append(Str(text));
    for (const void* r : v.records) list.append(record(r));
    return std::move(list);
}

// The Python answer: the result as a bool for a query without out-parameters; else None when
// it returned 0, its one out-parameter, or the items of several side by side as tuples.
py::object Answer(const QueryDescription& q, Holder& h, const std::vector<std::string>& args) {
    const cadxmlcfg::QueryAnswer a = Released([&] { return q.Ask(h.standard(), args); });
    if (q.outputs.empty()) return py::bool_(a.result != 0);
    if (a.result == 0 || a.outputs.size() != q.outputs.size()) return py::none();
    if (q.outputs.size() == 1) return OutValue(q.outputs[0], a.outputs[0]);
    std::vector<py::list> columns;
    std::size_t rows = SIZE_MAX;
    for (std::size_t i = 0; i < q.outputs.size(); ++i) {
        columns.push_back(OutValue(q.outputs[i], a.outputs[i]));
        rows = std::min(rows, columns.back().size());
    }
    py::list tuples;
    for (std::size_t r = 0; r < rows; ++r) {
        py::tuple row(columns.size());
        for (std::size_t c = 0; c < columns.size(); ++c) row[c] = columns[c][r];
        tuples.append(row);
    }
    return std::move(tuples);
}

std::string TypeOf(const cadxmlcfg::QueryOutput& output) {
    const cadxmlcfg::LevelDescription* level = output.of.Level();
    const std::string record = level ? std::string("{") + level->type + "}" : "object";
    switch (output.kind) {
        case OutKind::Text:
            return "str";
        case OutKind::Texts:
            return "list[str]";
        case OutKind::Record:
            return record;
        case OutKind::Records:
            return "list[" + record + "]";
    }
    return "object";
}

// Its words with the arguments by their Python names.
std::string InPython(const QueryDescription& q, std::string text) {
    for (const cadxmlcfg::QueryArgument& argument : q.arguments) {
        const std::string name = argument.name, snake = SnakeCase(name);
        const auto word = [](char c) {
            return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        };
        for (std::size_t at = text.find(name); at != std::string::npos;
             at = text.find(name, at + snake.size())) {
            const bool whole = (at == 0 || !word(text[at - 1])) &&
                               (at + name.size() == text.size() || !word(text[at + name.size()]));
            if (whole) text.replace(at, name.size(), snake);
        }
    }
    return text;
}

std::string QueryDoc(const QueryDescription& q) {
    std::string signature = std::string(q.snakeName) + "(self";
    for (const cadxmlcfg::QueryArgument& argument : q.arguments)
        signature += ", " + SnakeCase(argument.name) + ": str";
    std::string type;
    if (q.outputs.empty()) {
        type = "bool";
    } else if (q.outputs.size() == 1) {
        type = TypeOf(q.outputs[0]);
    } else {
        for (const cadxmlcfg::QueryOutput& output : q.outputs)
            type += (type.empty() ? "" : ", ") +
                    (output.kind == OutKind::Texts ? std::string("str") : TypeOf(output));
        type = "list[tuple[" + type + "]]";
    }
    if (q.miss && !q.outputs.empty()) type += " | None";
    std::string words = InPython(q, q.answer);
    if (!words.empty())
        words[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(words[0])));
    if (q.miss && !q.outputs.empty()) words += "; None when " + InPython(q, q.miss);
    std::string arguments;
    for (const cadxmlcfg::QueryArgument& argument : q.arguments) {
        const cadxmlcfg::FieldDescription* field = argument.Field().Field();
        const cadxmlcfg::FileDescription* file = cadxmlcfg::FindDescription(argument.file);
        const cadxmlcfg::LookupDescription* lookup = argument.Lookup();
        if (!field || !file || !lookup) continue;
        arguments +=
            "\n" + SnakeCase(argument.name) + ": " + argument.what + ", compared with the " +
            field->key + " of " + file->fileName +
            (lookup->compare == cadxmlcfg::Compare::IgnoreCase ? ", ASCII letter case ignored"
                                                               : ", letter case counting") +
            ".";
    }
    return signature + ") -> " + type + "\n\n" + words + " (" + q.name + ")." +
           (arguments.empty() ? "" : "\n" + arguments);
}

template <std::size_t>
using KeyAt = const Key&;

template <std::size_t... I>
void DefineQuery(py::class_<Holder>& cls, const QueryDescription& q, std::index_sequence<I...>) {
    const QueryDescription* d = &q;
    cls.def(
        q.snakeName, [d](Holder& h, KeyAt<I>... keys) { return Answer(*d, h, {keys.text...}); },
        py::arg(Kept(SnakeCase(q.arguments[I].name)))..., Doc(QueryDoc(q)));
}

void DefineQueries(py::class_<Holder>& cls) {
    for (const QueryDescription& q : cadxmlcfg::QueryDescriptions()) {
        switch (q.arguments.size()) {
            case 0:
                DefineQuery(cls, q, std::make_index_sequence<0>());
                break;
            case 1:
                DefineQuery(cls, q, std::make_index_sequence<1>());
                break;
            case 2:
                DefineQuery(cls, q, std::make_index_sequence<2>());
                break;
            case 3:
                DefineQuery(cls, q, std::make_index_sequence<3>());
                break;
            default:
                throw std::runtime_error(std::string("the query ") + q.name +
                                         " takes more arguments than the module binds");
        }
    }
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
    DefineTools(m, cls);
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
    DefineToolTypes(m);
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

/*
 * Binds the library's tools to Python: checking a standard or a drawing, exporting a drawing,
 * comparing standards, writing a report page, summing up batches and judging single entities. A
 * call usually turns its Python arguments into plain C++ options while it holds the GIL, runs the
 * library with the GIL released, then takes the GIL back to build the answer or raise. The answers
 * are instances of Python classes held in one process-wide table, which DefineToolTypes must fill
 * before a bound function needs one of them. Their constructors are called with positional values,
 * so the field order in DefineToolTypes and the argument order at each call must change together.
 * DefineTools then attaches the methods to the Standard's class and the free functions to the
 * module, with docstrings that open with the Python signature.
 */
#include "Tools.h"

#include <pybind11/eval.h>
#include <sys/stat.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <initializer_list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include <cadxmlcfg/core/Description.h>
#include <cadxmlcfg/facade/Standard.h>
#include <cadxmlcfg/tools/Checker.h>
#include <cadxmlcfg/tools/Diff.h>
#include <cadxmlcfg/tools/Drawing.h>
#include <cadxmlcfg/tools/DrawingBatch.h>
#include <cadxmlcfg/tools/Options.h>
#include <cadxmlcfg/tools/Report.h>

#include "Utf8Str.h"

namespace py = pybind11;

namespace cadpy {

namespace tools = cadxmlcfg::tools;
namespace drawing = cadxmlcfg::tools::drawing;
using cadxmlcfg::Descriptions;

// Turns a str, bytes or path-like object into the bytes the C++ side opens. os.fspath does the
// type check and leaves a str or bytes, so after the str case is encoded the object is bytes, as
// the unchecked macros below require.
std::string PathBytes(const py::object& path) {
    py::object os = py::module_::import("os");
    py::object spelled = os.attr("fspath")(path);  // TypeError for anything else
    // os.fsencode uses the file system encoding with its error handler, so a name that Python
    // decoded from undecodable bytes gets those bytes back; a plain UTF-8 conversion would fail on
    // such a name.
    if (PyUnicode_Check(spelled.ptr())) spelled = os.attr("fsencode")(spelled);
    // The size is passed along with the pointer because a bytes object may hold a zero byte, at
    // which a construction from the pointer alone would stop.
    return std::string(PyBytes_AS_STRING(spelled.ptr()),
                       static_cast<std::size_t>(PyBytes_GET_SIZE(spelled.ptr())));
}

// Gives the directory the holder was opened with or, when that is empty, the directory part of the
// path of the first described definition file. The result is never empty.
std::string DirectoryOf(Holder& holder) {
    if (!holder.directory().empty()) return holder.directory();
    const std::string path = holder.standard().PathOf(*Descriptions().front()).str();
    const std::size_t slash = path.rfind('/');
    // With no slash the file is in the current directory, so "A.xml" gives ".". For "/A.xml" the
    // slash is at 0 and one character is kept, giving "/" instead of an empty text; "/d/A.xml" has
    // it at 2 and gives "/d".
    return slash == std::string::npos ? std::string(".") : path.substr(0, slash ? slash : 1);
}

namespace {

// Runs a callable without the GIL, so it must not touch Python objects unless it takes the GIL
// itself, as Interruption does. The result is built before the destructor of release takes the GIL
// back, and an exception passes through that same destructor, so the caller holds the GIL again
// either way.
template <class F>
auto Released(F&& run) -> decltype(run()) {
    py::gil_scoped_release release;
    return run();
}

// The classes of the answers, made once at import and kept for the life of the process.
struct Types {
    // Each member is an empty object until DefineToolTypes assigns it, and calling an empty one is
    // an error. The conversions below therefore rely on that function having run at import.
    py::object location, finding, exportedLayer, counts, exported, page, fieldChange, recordChange,
        fileChanges, queryChange, diff, layerFacts, entityFacts, verdict, error, drawingFindings,
        drawingReport, drawingSet;
};
Types& Made() {
    // Allocated and never deleted on purpose: a static object by value would be destroyed at
    // process exit, when its members would drop Python references after the interpreter may have
    // ended.
    static Types* types = new Types();
    return *types;
}

// One field of a class made by NamedTuple. The pointers are not copied here; they are read while
// the class is being made, so the string literals passed in are enough.
struct TupleField {
    const char* name;
    const char* type;
    const char* doc;
};

// An immutable class of named values (collections.namedtuple, so that it compares, hashes and
// pickles by value); each field's doc starts with its type, for the stub.
py::object NamedTuple(py::module_& m, const char* name, const char* doc,
                      std::initializer_list<TupleField> fields, py::tuple defaults = py::tuple()) {
    py::list names;
    for (const TupleField& f : fields) names.append(f.name);
    // namedtuple applies defaults to the last fields: six fields with five defaults leave the
    // first one required. The module argument sets where pickle looks the class up, which works
    // because the class is also stored in the module under the same name below.
    py::object cls = py::module_::import("collections")
                         .attr("namedtuple")(name, names, py::arg("defaults") = defaults,
                                             py::arg("module") = "cadxmlcfg");
    cls.attr("__doc__") = doc;
    // Puts the type on the first line of each field's docstring, so a str field starts with
    // "(self) -> str", then an empty line and the description.
    for (const TupleField& f : fields)
        cls.attr(f.name).attr("__doc__") = std::string("(self) -> ") + f.type + "\n\n" + f.doc;
    m.attr(name) = cls;
    return cls;
}

// An option that the library's message mentions, as the argument of the method that takes it.
std::string ArgumentWords(tools::Option option, const std::string& value) {
    // Indexed by the numeric value of the option, so the order here must be the order of the
    // enumerators of tools::Option. A new or moved enumerator needs the same change here, or
    // messages name the wrong argument or read past the end.
    const char* names[] = {"out", "format", "srs", "overwrite", "encoding"};
    const std::string name = names[static_cast<int>(option)];
    // Overwrite is a switch, so its value is not used and the words are "overwrite=True". The
    // other options show the value as a Python literal: Format with GPKG becomes "format='GPKG'".
    if (option == tools::Option::Overwrite) return name + "=True";
    return name + "=" + py::repr(Str(value)).cast<std::string>();
}

// What the library says went wrong, its mentions of options in the words of this module's
// arguments.
[[noreturn]] void Raise(const std::string& message) {
    // Spelled calls ArgumentWords for the marked mentions of options, and that calls repr, so this
    // function must run with the GIL held. The exception object built from the pending error then
    // carries it through the C++ frames to pybind11.
    PyErr_SetObject(Made().error.ptr(), Str(tools::Spelled(message, &ArgumentWords)).ptr());
    throw py::error_already_set();
}

// For answers where an empty text means that nothing was found, which Python sees as None rather
// than as an empty str.
py::object TextOrNone(const std::string& text) {
    return text.empty() ? py::object(py::none()) : Str(text);
}

// Builds a Finding from a library diagnostic. The handle and the layer are separate arguments
// because the check of a standard has neither and passes empty texts, while drawing diagnostics
// carry both.
py::object FindingOf(const tools::Diagnostic& d, const std::string& handle,
                     const std::string& layer) {
    py::tuple related(d.related.size());
    for (std::size_t i = 0; i < d.related.size(); ++i) {
        const tools::Location& l = d.related[i];
        related[i] = Made().location(Str(l.file), l.line, l.column, Str(l.message));
    }
    // These nine values follow the field order of the Finding class in DefineToolTypes; related
    // goes in as a tuple, so the finding holds no list that could be changed later.
    return Made().finding(Str(d.file), d.line, d.column, tools::SeverityName(d.severity),
                          Str(d.rule), Str(d.message), Str(handle), Str(layer), related);
}

// Turns drawing diagnostics into a Python list in the order given. Requires the GIL, both for the
// objects and for spelling the option mentions in the messages.
template <class Items>
py::list DrawingFindings(const Items& items) {
    py::list findings;
    // Each diagnostic is taken by value because its message is rewritten on the next line; the
    // container passed in stays as the library filled it.
    for (drawing::DrawingDiagnostic d : items) {
        d.message = tools::Spelled(d.message, &ArgumentWords);
        findings.append(FindingOf(d, d.handle, d.layer));
    }
    return findings;
}

// The rule ids of an ignore argument, each one of rules; TypeError for what is no iterable of
// str (a str too, whose letters would be taken for ids), ValueError for an id of no rule.
std::set<std::string> IgnoredRules(const char* function, const py::object& ignore,
                                   const std::vector<tools::RuleInfo>& rules) {
    if (PyUnicode_Check(ignore.ptr()) || PyBytes_Check(ignore.ptr())) {
        WrongType(function, "ignore", "an iterable of str", ignore.ptr());
        throw py::error_already_set();
    }
    std::set<std::string> ids;
    for (py::handle rule : py::iter(ignore)) {
        std::string id;
        // Utf8Of can fail in two ways: with a Python error already set, which is passed on as it
        // is, or without one, which means the object is not a str and a TypeError is set here. The
        // other text conversions in this code follow the same pattern.
        if (!Utf8Of(rule.ptr(), id)) {
            if (!PyErr_Occurred()) WrongType(function, "ignore", "an iterable of str", rule.ptr());
            throw py::error_already_set();
        }
        // One pass over the rules both looks for the id and collects the names, so that the
        // message for an unknown id can list every rule there is. Names are joined as "a, b": the
        // separator is left out while the list is still empty.
        bool known = false;
        std::string names;
        for (const tools::RuleInfo& r : rules) {
            known = known || r.id == id;
            names += (names.empty() ? "" : ", ") + r.id;
        }
        if (!known)
            throw py::value_error(std::string(function) + "() argument 'ignore': no rule \"" + id +
                                  "\"; the rules are " + names);
        // A set, so an id given twice counts once.
        ids.insert(id);
    }
    return ids;
}

// A text argument that may be None (then out keeps its value).
void TextOrNoneArgument(const char* function, const char* argument, const py::object& given,
                        std::string& out) {
    // None and a converted str both leave here; for None, out is not written, so the default the
    // caller's options were built with stays in force.
    if (given.is_none() || Utf8Of(given.ptr(), out)) return;
    if (!PyErr_Occurred()) WrongType(function, argument, "str or None", given.ptr());
    throw py::error_already_set();
}

// The application name under which entities carry their code, when one is given.
void XdataApp(const char* function, const py::object& given, drawing::CodeConvention& out) {
    // With None the convention keeps the application name it was constructed with.
    if (given.is_none()) return;
    if (!Utf8Of(given.ptr(), out.xdataApp)) {
        if (!PyErr_Occurred()) WrongType(function, "xdata_app", "str or None", given.ptr());
        throw py::error_already_set();
    }
    // An empty name is refused rather than treated like None, so a caller who passes an empty text
    // by mistake learns of it instead of getting another application's codes.
    if (out.xdataApp.empty())
        throw py::value_error(std::string(function) + "() argument 'xdata_app' needs a name");
}

// A standard given as a Standard, or as its directory, opened for the call: a directory that
// does not exist raises OSError, as no standard is one of files that are all missing.
struct StandardArgument {
    // What the library is called with. It points either into the caller's Holder, which the Python
    // argument keeps alive during the call, or at own. Moving the struct leaves the pointer valid,
    // since the standard behind own stays where it is on the heap. In a default-constructed
    // argument it is null, which Report uses for "no older version".
    cadxmlcfg::Standard* standard = nullptr;
    std::unique_ptr<cadxmlcfg::Standard> own;
    std::string directory;
};
StandardArgument StandardOf(const py::object& given) {
    StandardArgument argument;
    // A Standard object is used as it is, together with what it has loaded, and own stays empty.
    // Everything else is taken as a path, where PathBytes raises TypeError for an object that is
    // no path.
    if (py::isinstance<Holder>(given)) {
        Holder& holder = given.cast<Holder&>();
        argument.standard = &holder.standard();
        argument.directory = DirectoryOf(holder);
        return argument;
    }
    argument.directory = PathBytes(given);
    struct stat info {};
    // Zero for a directory, the errno of stat when the path cannot be looked up, and ENOTDIR when
    // something is there that is not a directory. The path of an ordinary file thus ends as
    // ENOTDIR.
    const int failed = ::stat(argument.directory.c_str(), &info) != 0 ? errno
                       : S_ISDIR(info.st_mode)                        ? 0
                                                                      : ENOTDIR;
    if (failed) {
        py::object name = py::module_::import("os").attr("fsdecode")(given);
        // The tuple becomes the arguments of OSError, which picks its subclass by the number:
        // ENOENT gives FileNotFoundError and ENOTDIR gives NotADirectoryError, each with the path
        // as its filename.
        PyErr_SetObject(PyExc_OSError,
                        py::make_tuple(failed, std::string(std::strerror(failed)), name).ptr());
        throw py::error_already_set();
    }
    // This standard lives as long as the returned argument, so the caller must keep the argument
    // in a variable until the library call has returned.
    argument.own = std::make_unique<cadxmlcfg::Standard>(CComString(argument.directory));
    argument.standard = argument.own.get();
    return argument;
}

// Asked by a long run now and then without the GIL: whether Python has a signal to handle (its
// handler ran, so ctrl-C raises KeyboardInterrupt once the run has undone its work).
class Interruption {
  public:
    // Called from the running export on a thread that does not hold the GIL. Returns 0 to go on
    // and SIGINT to stop; once a handler has raised, each later call returns SIGINT at once,
    // without asking Python again.
    int operator()() {
        const auto now = std::chrono::steady_clock::now();
        // Python is asked at most once in 50 ms, because taking the GIL may mean waiting for other
        // Python threads. A call 20 ms after the last question returns 0 straight away, and a
        // signal is then noticed by a later call.
        if (m_raised || now - m_last < std::chrono::milliseconds(50)) return m_raised ? SIGINT : 0;
        m_last = now;
        py::gil_scoped_acquire gil;
        if (PyErr_CheckSignals() == 0) return 0;
        // Constructing error_already_set takes the pending error out of the interpreter and keeps
        // it here, so no Python error stays set while the library undoes its work without the GIL.
        m_raised = std::make_unique<py::error_already_set>();
        return SIGINT;
    }
    /// Raises what the signal's handler raised, when it did.
    void Rethrow() {
        // To be called after the run has returned and the GIL is held again. Does nothing when no
        // handler raised.
        if (m_raised) throw std::move(*m_raised);
    }

  private:
    std::chrono::steady_clock::time_point m_last = std::chrono::steady_clock::now();
    std::unique_ptr<py::error_already_set> m_raised;
};

// Checks the definition files of the standard's directory. The ignored rule ids are validated
// before the run, so a wrong id raises without any checking done.
py::list Check(Holder& holder, const py::object& ignore) {
    tools::CheckOptions options;
    options.cfgDir = DirectoryOf(holder);
    options.ignored = IgnoredRules("check", ignore, tools::Rules());
    const tools::CheckReport report =
        Released([&] { return tools::RunChecks(holder.standard(), options); });
    // A run that could not start is reported as OSError, not as the module's own Error, which
    // drawing checks, exports and reports use.
    if (!report.ran) {
        PyErr_SetObject(PyExc_OSError, Str(report.error).ptr());
        throw py::error_already_set();
    }
    py::list findings;
    for (const tools::Diagnostic& d : report.diagnostics) findings.append(FindingOf(d, "", ""));
    return findings;
}

// Copies the counts of a run into a DrawingCounts, with the two maps as dicts keyed by rule id and
// by entity type. The arguments follow the field order of that class.
py::object CountsOf(const drawing::DrawingSummary& s) {
    py::dict perRule, passedOver;
    for (const auto& rule : s.perRule) perRule[Str(rule.first)] = rule.second;
    for (const auto& type : s.passedOver) passedOver[Str(type.first)] = type.second;
    return Made().counts(s.entities, s.coded, s.clean, s.errors, s.warnings, s.notes, perRule,
                         passedOver);
}

// Checks a drawing in three steps: the arguments become options under the GIL, the library runs
// without it, and the collected findings become Python objects under it again. Arguments of a
// wrong type raise before the drawing is opened.
py::object CheckDrawing(Holder& holder, const py::object& path, const py::object& xdataApp,
                        const py::object& ignore, const py::object& encoding) {
    drawing::CheckOptions options;
    options.drawing = PathBytes(path);
    TextOrNoneArgument("check_drawing", "encoding", encoding, options.encoding);
    XdataApp("check_drawing", xdataApp, options.convention);
    options.ignored = IgnoredRules("check_drawing", ignore, drawing::DrawingRules());
    // The library gets a pointer to this list, so it has to be declared outside the call and
    // outlive it; the findings are read from here afterwards, not from the report.
    drawing::FindingList found;
    options.findings = &found;
    // The mentions of options stay marked, to be spelled as arguments once the GIL is held again.
    options.words = &tools::Mention;
    const drawing::DrawingReport report =
        Released([&] { return drawing::CheckDrawing(holder.standard(), options); });
    if (!report.ran) Raise(report.error);
    return Made().drawingFindings(DrawingFindings(found.items), Str(report.drawing),
                                  CountsOf(report.summary));
}

// Exports a drawing in the same steps as CheckDrawing, with the addition that ctrl-C can stop the
// run part way.
py::object ExportDrawing(Holder& holder, const py::object& path, const py::object& out,
                         const std::string& format, const py::object& srs, bool overwrite,
                         const py::object& xdataApp, const py::object& encoding) {
    drawing::ExportOptions options;
    options.drawing = PathBytes(path);
    options.output = PathBytes(out);
    options.format = format;
    TextOrNoneArgument("export_drawing", "srs", srs, options.srs);
    TextOrNoneArgument("export_drawing", "encoding", encoding, options.encoding);
    options.overwrite = overwrite;
    XdataApp("export_drawing", xdataApp, options.convention);
    drawing::FindingList found;
    options.findings = &found;
    // The mentions of options stay marked, to be spelled as arguments once the GIL is held again.
    options.words = &tools::Mention;
    Interruption interruption;
    // Passed by reference because the exception the handler raised is stored in the object and
    // Rethrow must find it in this one. The class holds a unique_ptr, so it could not be copied
    // into the options anyway.
    options.stopped = std::ref(interruption);
    const drawing::DrawingReport report =
        Released([&] { return drawing::ExportDrawing(holder.standard(), options); });
    // Comes before the look at report.ran: an interrupted run should raise what the signal handler
    // raised, such as KeyboardInterrupt, and not an Error with the library's message about having
    // stopped.
    interruption.Rethrow();
    if (!report.ran) Raise(report.error);

    py::tuple layers(report.gisLayers.size());
    for (std::size_t i = 0; i < report.gisLayers.size(); ++i) {
        const drawing::GisLayerCount& g = report.gisLayers[i];
        layers[i] = Made().exportedLayer(Str(g.code), Str(g.name), g.exported, g.refused);
    }
    // The findings are built as a list and turned into a tuple, since Export is an immutable
    // value, whereas CheckDrawing returns a list subclass.
    return Made().exported(layers, py::tuple(DrawingFindings(found.items)),
                           CountsOf(report.summary), Str(report.unwritten));
}

// --- Many drawings ---------------------------------------------------------------------------

// An iterable of paths given as one argument; TypeError for a str or bytes, whose letters would
// be taken for paths.
std::vector<std::string> PathsOf(const char* function, const py::object& paths) {
    if (PyUnicode_Check(paths.ptr()) || PyBytes_Check(paths.ptr())) {
        WrongType(function, "paths", "an iterable of paths", paths.ptr());
        throw py::error_already_set();
    }
    std::vector<std::string> given;
    // Goes through the iterable once, so a generator works too; the first element that is not a
    // path raises TypeError and ends the conversion.
    for (py::handle path : py::iter(paths))
        given.push_back(PathBytes(py::reinterpret_borrow<py::object>(path)));
    return given;
}

// Keeps the order and the number of the texts, an empty vector giving an empty tuple.
py::tuple TextsOf(const std::vector<std::string>& texts) {
    py::tuple out(texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) out[i] = Str(texts[i]);
    return out;
}

// All paths are converted to C++ strings first, because the search through the folders runs
// without the GIL. Paths that name no drawing do not raise; they come back as texts in errors.
py::object FindDrawingsOf(const py::object& paths) {
    const std::vector<std::string> given = PathsOf("find_drawings", paths);
    const drawing::DrawingSet set = Released([&] { return drawing::FindDrawings(given); });
    return Made().drawingSet(TextsOf(set.drawings), TextsOf(set.errors));
}

py::list BatchOutputsOf(const py::object& drawings, const py::object& folder,
                        const std::string& format) {
    const std::vector<std::string> given = PathsOf("batch_outputs", drawings);
    const std::string where = PathBytes(folder);
    std::string error;
    // The mentions of options stay marked, to be spelled as arguments.
    const std::vector<std::string> outputs =
        drawing::BatchOutputs(given, where, format, error, &tools::Mention);
    // An empty result is an error when there were drawings to name outputs for. Without drawings
    // it is the right answer, and the empty list is returned.
    if (outputs.empty() && !given.empty()) Raise(error);
    py::list out;
    for (const std::string& output : outputs) out.append(Str(output));
    return out;
}

void ReadyForDrawings(const py::object& standard) {
    const StandardArgument given = StandardOf(standard);
    std::string error;
    // The GIL is held again by the time the condition is tested, so Raise may build its Python
    // exception. The local given keeps a standard that was opened from a directory alive until
    // then.
    if (!Released([&] { return drawing::JudgesDrawings(*given.standard, error); })) Raise(error);
}

// A field of a report given from Python: a text, or a count (an int of 0 or more).
std::string ReportText(const char* function, const py::handle& owner, const char* name) {
    // Reads one attribute as text. A missing attribute raises AttributeError from the lookup; None
    // or a number raises TypeError naming the field.
    std::string text;
    py::object value = owner.attr(name);
    if (!Utf8Of(value.ptr(), text)) {
        if (!PyErr_Occurred()) WrongType(function, name, "str", value.ptr());
        throw py::error_already_set();
    }
    return text;
}
// Takes an int and nothing that merely converts to one, so 2.0 is a TypeError. As bool is a
// subclass of int, True passes and counts as 1.
std::size_t ReportCount(const char* function, const py::handle& value, const char* name) {
    if (!PyLong_Check(value.ptr())) {
        WrongType(function, name, "int", value.ptr());
        throw py::error_already_set();
    }
    // Returns the largest size_t on failure, which could also be a real value, so the error
    // indicator decides. A negative int or one too large for size_t raises OverflowError.
    const std::size_t count = PyLong_AsSize_t(value.ptr());
    if (PyErr_Occurred()) throw py::error_already_set();
    return count;
}
// Reads a mapping of names to counts through its items method, so any object whose items yields
// pairs will do. The result is ordered by key, whatever order the Python mapping had.
std::map<std::string, std::size_t> ReportCounts(const char* function, const py::handle& owner,
                                                const char* name) {
    std::map<std::string, std::size_t> counts;
    for (py::handle item : py::iter(owner.attr(name).attr("items")())) {
        std::string key;
        if (!Utf8Of(item[py::int_(0)].ptr(), key)) {
            if (!PyErr_Occurred()) WrongType(function, name, "dict[str, int]", item.ptr());
            throw py::error_already_set();
        }
        counts[key] = ReportCount(function, item[py::int_(1)], name);
    }
    return counts;
}

// A DrawingReport of this module as the batch's summary takes it.
drawing::DrawingReport ReportOf(const char* function, const py::handle& given) {
    // The class is checked first so that another tuple, or a DrawingFindings passed by mistake,
    // gets a TypeError that names what was expected.
    if (!py::isinstance(given, Made().drawingReport)) {
        WrongType(function, "reports", "DrawingReport", given.ptr());
        throw py::error_already_set();
    }
    drawing::DrawingReport report;
    report.drawing = ReportText(function, given, "drawing");
    report.error = ReportText(function, given, "error");
    report.unwritten = ReportText(function, given, "unwritten");
    const py::object counts = given.attr("counts");
    // Whether the drawing ran is not a field of its own in Python: it follows from counts.
    // DrawingReport("a.dxf", error="no such file") has counts None, so ran is false and the
    // summary keeps its initial values.
    report.ran = !counts.is_none();
    if (report.ran) {
        drawing::DrawingSummary& s = report.summary;
        s.entities = ReportCount(function, counts.attr("entities"), "entities");
        s.coded = ReportCount(function, counts.attr("coded"), "coded");
        s.clean = ReportCount(function, counts.attr("clean"), "clean");
        s.errors = ReportCount(function, counts.attr("errors"), "errors");
        s.warnings = ReportCount(function, counts.attr("warnings"), "warnings");
        s.notes = ReportCount(function, counts.attr("notes"), "notes");
        s.perRule = ReportCounts(function, counts, "per_rule");
        s.passedOver = ReportCounts(function, counts, "passed_over");
    }
    // Layers are read by attribute name, so the order of the ExportedLayer fields does not matter
    // here. For the report of a check the tuple is empty by default and no layer is added.
    for (py::handle layer : py::iter(given.attr("layers"))) {
        drawing::GisLayerCount g;
        g.code = ReportText(function, layer, "code");
        g.name = ReportText(function, layer, "name");
        g.exported = ReportCount(function, layer.attr("exported"), "exported");
        g.refused = ReportCount(function, layer.attr("refused"), "refused");
        report.gisLayers.push_back(std::move(g));
    }
    return report;
}

std::vector<drawing::DrawingReport> ReportsOf(const char* function, const py::object& reports) {
    // A DrawingReport is itself a tuple, so a single one passed without a list around it would be
    // iterated field by field. Refusing it here gives a message about the argument instead of one
    // about its first field.
    if (py::isinstance(reports, Made().drawingReport)) {
        WrongType(function, "reports", "an iterable of DrawingReport", reports.ptr());
        throw py::error_already_set();
    }
    std::vector<drawing::DrawingReport> out;
    for (py::handle report : py::iter(reports)) out.push_back(ReportOf(function, report));
    return out;
}

py::object SummaryLine(const py::object& report) {
    return Str(drawing::FormatSummaryLine(ReportOf("summary_line", report)));
}

py::object BatchSummary(const py::object& reports) {
    return Str(drawing::FormatBatchSummary(ReportsOf("batch_summary", reports)));
}

// Works out the exit code of a batch. The reports are all converted first, so a bad report raises
// TypeError even where the errors alone would settle the code.
int BatchExit(const py::object& reports, bool strict, const py::object& errors) {
    const std::vector<drawing::DrawingReport> all = ReportsOf("batch_exit_code", reports);
    // No report at all gives 2, before errors is looked at: a batch whose paths named no drawing
    // ends with 2 and not with the 1 that errors would add.
    if (all.empty()) return 2;
    if (PyUnicode_Check(errors.ptr())) {
        WrongType("batch_exit_code", "errors", "an iterable of str", errors.ptr());
        throw py::error_already_set();
    }
    int exit = 0;
    // One element is enough to start from 1, so the loop stops at the first. The elements
    // themselves are not examined; iterating, rather than taking a length, lets any iterable be
    // passed.
    for (py::handle e : py::iter(errors)) {
        (void)e;
        exit = 1;
        break;
    }
    // Folds the code of each report into the result and leaves to WorseExit which of two codes
    // wins, so the order of the reports is not relied on here.
    for (const drawing::DrawingReport& r : all)
        exit = drawing::WorseExit(exit, drawing::BatchExitCode(r, strict));
    return exit;
}

// --- Entities judged one at a time -----------------------------------------------------------

// A text attribute of facts given from Python.
std::string TextOf(const py::handle& facts, const char* name) {
    // The counterpart of ReportText for the facts handed to a judge: the text is copied out, so it
    // stays valid when the GIL is released and Python changes the object.
    std::string text;
    py::object value = facts.attr(name);
    if (!Utf8Of(value.ptr(), text)) {
        if (!PyErr_Occurred()) WrongType("judge", name, "str", value.ptr());
        throw py::error_already_set();
    }
    return text;
}

// Copies a layer's facts out of Python by attribute name. The class is not checked, so an object
// of the caller's own with these attributes works as well as a LayerFacts.
drawing::LayerFacts LayerFactsOf(const py::handle& facts) {
    drawing::LayerFacts layer;
    layer.name = TextOf(facts, "name");
    layer.colour = facts.attr("colour").cast<int>();
    layer.trueColour = facts.attr("true_colour").cast<bool>();
    layer.rgb = facts.attr("rgb").cast<unsigned>();
    layer.lineType = TextOf(facts, "line_type");
    layer.line = facts.attr("line").cast<long>();
    return layer;
}

// Copies an entity's facts out of Python, so that the judgement can run without the GIL. Like
// LayerFactsOf it goes by attribute names and does not ask for the class.
drawing::EntityFacts EntityFactsOf(const py::handle& facts) {
    drawing::EntityFacts entity;
    entity.handle = TextOf(facts, "handle");
    entity.layer = TextOf(facts, "layer");
    entity.entityType = TextOf(facts, "entity_type");
    entity.code = TextOf(facts, "code");
    entity.blockName = TextOf(facts, "block_name");
    entity.colour = facts.attr("colour").cast<int>();
    entity.trueColour = facts.attr("true_colour").cast<bool>();
    entity.rgb = facts.attr("rgb").cast<unsigned>();
    entity.lineType = TextOf(facts, "line_type");
    py::object values = facts.attr("values");
    // Iterating a dict would yield its keys, so its items are taken; from here on a dict and an
    // iterable of pairs are read alike.
    if (py::isinstance<py::dict>(values)) values = values.attr("items")();
    for (py::handle pair : py::iter(values)) {
        // Makes a tuple of whatever iterable the pair is, so a list such as ["A", "1"] is accepted
        // too; an object that cannot be iterated raises TypeError.
        const py::tuple both = py::tuple(py::reinterpret_borrow<py::object>(pair));
        std::string code, value;
        // The length is tested first, since the two lookups after it need both elements to exist.
        // Only when no Python error is pending is the message about pairs raised.
        if (both.size() != 2 || !Utf8Of(both[0].ptr(), code) || !Utf8Of(both[1].ptr(), value)) {
            if (!PyErr_Occurred()) throw py::type_error("judge() values must be pairs of str");
            throw py::error_already_set();
        }
        // Appended in the order given and with repeated codes kept, so the choice between two
        // values of one code is left to the library.
        entity.values.emplace_back(std::move(code), std::move(value));
    }
    for (py::handle point : py::iter(facts.attr("coordinates"))) {
        const py::tuple xyz = py::tuple(py::reinterpret_borrow<py::object>(point));
        // A point has two or three coordinates, and a missing z becomes 0: (1, 2) is stored as 1,
        // 2, 0, while a single number in a tuple raises TypeError.
        if (xyz.size() != 2 && xyz.size() != 3)
            throw py::type_error("judge() coordinates must be (x, y) or (x, y, z) points");
        entity.coordinates.push_back({xyz[0].cast<double>(), xyz[1].cast<double>(),
                                      xyz.size() == 3 ? xyz[2].cast<double>() : 0.0});
    }
    entity.closed = facts.attr("closed").cast<bool>();
    return entity;
}

// A judge of the entities of one drawing, for a Python Standard that it keeps alive. Calls
// release the GIL and take turns.
class Judge {
  public:
    // Takes its own reference to the Python Standard, because the library's judge is built on the
    // C++ standard inside it. Building the judge may load definitions, so that part runs without
    // the GIL.
    Judge(py::object standard, const drawing::JudgeOptions& options)
        : m_standard(std::move(standard)) {
        Holder& holder = m_standard.cast<Holder&>();
        m_judge = Released(
            [&] { return std::make_unique<drawing::EntityJudge>(holder.standard(), options); });
        // The library reports failure by a text rather than by an exception. Raising from the
        // constructor means that Python never gets hold of a judge that has an error.
        if (!m_judge->Error().empty()) Raise(m_judge->Error());
    }

    py::list SetLayers(const py::object& layers) {
        std::vector<drawing::LayerFacts> facts;
        // All layers are converted before Turn is entered, since reading attributes needs the GIL;
        // a bad layer raises while the judge still has its earlier layers.
        for (py::handle layer : py::iter(layers)) facts.push_back(LayerFactsOf(layer));
        return DrawingFindings(Turn([&] { return m_judge->SetLayers(facts); }));
    }

    // Converts the facts, judges them in a turn of its own and builds the Verdict once the GIL is
    // held again. The work under the lock touches C++ data alone.
    py::object JudgeEntity(const py::object& entity) {
        const drawing::EntityFacts facts = EntityFactsOf(entity);
        const drawing::EntityVerdict v = Turn([&] { return m_judge->Judge(facts); });
        py::tuple values(v.values.size());
        for (std::size_t i = 0; i < v.values.size(); ++i)
            values[i] = py::make_tuple(Str(v.values[i].first), Str(v.values[i].second));
        return Made().verdict(v.judged, py::tuple(DrawingFindings(v.findings)), Str(v.code),
                              v.layerDefined, Str(v.gisLayer), v.exportable, values);
    }

    py::list UndefinedLayers() {
        return DrawingFindings(Turn([&] { return m_judge->UndefinedLayers(); }));
    }

  private:
    template <class F>
    auto Turn(F&& run) -> decltype(run()) {
        // The GIL is released before the lock is awaited. In the other order a thread could wait
        // for the lock while holding the GIL, and the thread in its turn would wait for the GIL
        // without end. On leaving, the lock is given up first and the GIL taken back after it, for
        // the same reason.
        py::gil_scoped_release release;
        std::lock_guard<std::mutex> turn(m_turn);
        return run();
    }

    // Declared before m_judge and so destroyed after it: the judge refers to the C++ standard that
    // this object keeps alive.
    py::object m_standard;
    std::unique_ptr<drawing::EntityJudge> m_judge;
    std::mutex m_turn;
};

// Compares two standards and turns the library's answer into nested tuples. Either side may be a
// Standard or a directory; a and b must live until the answer is built, as they may own the
// standards compared.
py::object Diff(const py::object& older, const py::object& newer) {
    const StandardArgument a = StandardOf(older);
    const StandardArgument b = StandardOf(newer);
    const tools::diff::StandardDiff d =
        Released([&] { return tools::diff::Compare(*a.standard, *b.standard); });
    py::list files;
    for (const tools::diff::FileDiff& f : d.files) {
        // The library's list also has entries for files without a difference. A file is left out
        // when both sides loaded, or both did not, and no record changed; one that loaded on one
        // side alone is kept even with no changes listed.
        if (f.oldLoaded == f.newLoaded && f.changes.empty()) continue;
        // Finds the file's position among the descriptions by comparing pointers, not names;
        // DefinitionAttribute takes that position and gives the attribute of the Standard.
        std::size_t index = 0;
        while (index < Descriptions().size() && Descriptions()[index] != f.file) ++index;
        py::tuple records(f.changes.size());
        for (std::size_t i = 0; i < f.changes.size(); ++i) {
            using Kind = tools::diff::RecordChange::Kind;
            const tools::diff::RecordChange& c = f.changes[i];
            py::tuple fields(c.fields.size());
            for (std::size_t j = 0; j < c.fields.size(); ++j)
                fields[j] = Made().fieldChange(Str(c.fields[j].field), Str(c.fields[j].before),
                                               Str(c.fields[j].after));
            const char* kind = c.kind == Kind::Added     ? "added"
                               : c.kind == Kind::Removed ? "removed"
                                                         : "changed";
            // An index is given only for a version that has the record. A record added at 4 gets
            // old_index None and new_index 4; a removed one has it the other way round, and a
            // changed one has both.
            records[i] = Made().recordChange(
                kind, Str(c.key),
                c.kind == Kind::Added ? py::object(py::none()) : py::int_(c.oldIndex),
                c.kind == Kind::Removed ? py::object(py::none()) : py::int_(c.newIndex), c.oldLine,
                c.newLine, fields);
        }
        files.append(Made().fileChanges(DefinitionAttribute(index), f.file->fileName, f.oldLoaded,
                                        f.newLoaded, Str(f.oldMessage), Str(f.newMessage),
                                        records));
    }
    py::tuple queries(d.queries.size());
    for (std::size_t i = 0; i < d.queries.size(); ++i) {
        const tools::diff::QueryChange& q = d.queries[i];
        // An answer that was empty on one side becomes None there, so a query that found nothing
        // before and something now reads as None, then a text.
        queries[i] =
            Made().queryChange(Str(q.query), Str(q.key), TextOrNone(q.before), TextOrNone(q.after));
    }
    return Made().diff(py::tuple(files), queries);
}

py::object Report(Holder& holder, const py::object& path, const py::object& diff) {
    tools::report::ReportOptions options;
    options.output = PathBytes(path);
    // Stays at its default when diff is None, and then the library gets a null standard and an
    // empty directory. Declared outside the condition so that a standard opened from a directory
    // lives until the page is written.
    StandardArgument older;
    if (!diff.is_none()) older = StandardOf(diff);
    const std::string directory = DirectoryOf(holder);
    const tools::report::ReportWritten written = Released([&] {
        return tools::report::WriteReport(holder.standard(), directory, options, older.standard,
                                          older.directory);
    });
    if (!written.written) Raise(written.error);
    // The path in the answer is the caller's own, as a str even when bytes or a path-like object
    // was given.
    return Made().page(py::module_::import("os").attr("fsdecode")(path), written.bytes,
                       written.records, written.findings);
}

}  // namespace

// Makes the answer classes and stores each one both in the module, for users, and in Types, for
// the conversions above. The order matters in one place: Finding has to exist before
// DrawingFindings, whose base class names it.
void DefineToolTypes(py::module_& m) {
    Types& t = Made();
    // The C function returns a new reference, so it is taken over without another count; null
    // means that a Python error is set, which is tested right after. With no base given, the class
    // derives from Exception.
    t.error = py::reinterpret_steal<py::object>(
        PyErr_NewExceptionWithDoc("cadxmlcfg.Error",
                                  "A drawing check, an export or a report that could not run; "
                                  "its message says why.",
                                  nullptr, nullptr));
    if (!t.error) throw py::error_already_set();
    m.attr("Error") = t.error;
    t.location = NamedTuple(m, "Location", "Another place a finding names; immutable.",
                            {{"file", "str", "The path of its file."},
                             {"line", "int", "Its line, from 1; 0 when not known."},
                             {"column", "int", "Its column, from 1; 0 when not known."},
                             {"message", "str", "What it is to the finding."}});
    t.finding = NamedTuple(
        m, "Finding", "One finding of a check of a standard or a drawing; immutable.",
        {{"file", "str", "The path of the definition file or the drawing it is about."},
         {"line", "int", "Its line, from 1 (in a drawing, the DXF line); 0 when not known."},
         {"column", "int", "Its column, from 1; 0 when not known."},
         {"severity", "str", "\"error\", \"warning\" or \"note\"."},
         {"rule", "str", "The id of the rule."},
         {"message", "str", "What the rule found, in words."},
         {"handle", "str", "In a drawing, the handle of the entity; empty for a layer or a file."},
         {"layer", "str", "In a drawing, the layer of the entity or the layer it is about."},
         {"related", "tuple[Location, ...]", "The other places it names."}});
    t.exportedLayer =
        NamedTuple(m, "ExportedLayer", "One GIS layer of an export; immutable.",
                   {{"code", "str", "The GIS layer's code."},
                    {"name", "str", "Its name, the output layer's."},
                    {"exported", "int", "The features written."},
                    {"refused", "int", "The entities meant for it that were not written."}});
    t.counts =
        NamedTuple(m, "DrawingCounts", "What a run over a drawing saw; immutable.",
                   {{"entities", "int", "The entities read."},
                    {"coded", "int", "Those that carry a code of the standard."},
                    {"clean", "int", "Those without a finding."},
                    {"errors", "int", "The findings that are errors (of rules not ignored)."},
                    {"warnings", "int", "The warnings."},
                    {"notes", "int", "The notes."},
                    {"per_rule", "dict[str, int]", "The findings per rule id."},
                    {"passed_over", "dict[str, int]",
                     "Per DXF entity type, the entities GDAL reads no feature from."}});
    // The findings of a drawing check: a list (as the check returned before it said what it
    // counted), with the drawing and its counts as attributes that pickle along with the list.
    py::dict scope;
    // Code run in a fresh dict needs its builtins for list, property and super. The name set next
    // becomes the class's module, so that pickle finds it as cadxmlcfg.DrawingFindings.
    scope["__builtins__"] = py::module_::import("builtins");
    scope["__name__"] = "cadxmlcfg";
    // The base list[Finding] is evaluated while the class statement runs, so the name must be in
    // the scope by then.
    scope["Finding"] = t.finding;
    py::exec(R"(
class DrawingFindings(list[Finding]):
    """The findings of a drawing check, in the report's order: a list of Finding (equal to any
    list of the same findings), with the drawing they are about and what the check counted."""

    def __init__(self, findings, drawing, counts):
        """__init__(self, findings: Iterable[Finding], drawing: str, counts: DrawingCounts) -> None"""
        super().__init__(findings)
        self._drawing = drawing
        self._counts = counts

    drawing = property(lambda self: self._drawing, doc="""(self) -> str

The drawing checked, as its findings name it.""")
    counts = property(lambda self: self._counts, doc="""(self) -> DrawingCounts

What the check saw: entities read, findings per severity and rule.""")
)",
             scope);
    // The class is fetched from the dict that the code ran in, since executing statements returns
    // no value.
    t.drawingFindings = scope["DrawingFindings"];
    m.attr("DrawingFindings") = t.drawingFindings;
    t.exported = NamedTuple(
        m, "Export", "What an export wrote; immutable.",
        {{"layers", "tuple[ExportedLayer, ...]",
          "The GIS layers entities were meant for, in the standard's order."},
         {"findings", "tuple[Finding, ...]", "The findings, in the report's order."},
         {"counts", "DrawingCounts", "What the run saw."},
         {"unwritten", "str",
          "Why no file was made when the drawing gave no feature to write; else empty."}});
    // Four defaults for five fields: the drawing's name alone is required. The default None for
    // counts is what ReportOf reads as a drawing that did not run, so a change here changes the
    // batch's exit code too.
    t.drawingReport = NamedTuple(
        m, "DrawingReport",
        "One drawing of a batch as its summary line sums it up; immutable. Made from a check "
        "(DrawingReport(found.drawing, found.counts)), an export (DrawingReport(path, "
        "export.counts, export.layers, export.unwritten)) or a drawing that did not run "
        "(DrawingReport(path, error=str(raised))).",
        {{"drawing", "str", "The drawing, as the batch names it."},
         {"counts", "DrawingCounts | None", "What its run saw; None when it did not run."},
         {"layers", "tuple[ExportedLayer, ...]", "For an export, what it wrote per GIS layer."},
         {"unwritten", "str", "For an export, why no file was made; else empty."},
         {"error", "str", "Why it did not run (counts None); else empty."}},
        py::make_tuple(py::none(), py::tuple(), "", ""));
    t.drawingSet = NamedTuple(
        m, "DrawingSet", "The drawings that paths name, and the paths that name none; immutable.",
        {{"drawings", "tuple[str, ...]",
          "In the order of the paths: a file as given (whatever its name); for a folder, the "
          "drawings below it, sorted by path. A drawing named twice comes once, where first "
          "named."},
         {"errors", "tuple[str, ...]",
          "\"PATH: why\" for each path that is neither a file nor a folder, or a folder without "
          "a drawing."}});
    t.page = NamedTuple(m, "Page", "A report page written; immutable.",
                        {{"path", "str", "Where it was written."},
                         {"bytes", "int", "Its size."},
                         {"records", "int", "The records it shows."},
                         {"findings", "int", "The checker's findings it shows."}});
    t.fieldChange = NamedTuple(m, "FieldChange", "A field whose value differs; immutable.",
                               {{"field", "str", "The field's name."},
                                {"before", "str", "Its value in the older version, as spelled."},
                                {"after", "str", "Its value in the newer version."}});
    t.recordChange = NamedTuple(
        m, "RecordChange",
        "A record added, removed or changed, matched by the file's key; immutable.",
        {{"kind", "str", "\"added\", \"removed\" or \"changed\"."},
         {"key", "str", "Its key, as the newer version spells it (the older when removed)."},
         {"old_index", "int | None", "Its position in the older file; None when added."},
         {"new_index", "int | None", "Its position in the newer file; None when removed."},
         {"old_line", "int", "Its line in the older file; 0 when not known or added."},
         {"new_line", "int", "Its line in the newer file; 0 when not known or removed."},
         {"fields", "tuple[FieldChange, ...]", "For a change, the fields that differ."}});
    t.fileChanges = NamedTuple(
        m, "FileChanges", "What changed in one definition file; immutable.",
        {{"definition", "str", "The Standard's attribute of the file (\"layers\")."},
         {"file_name", "str", "The file's name."},
         {"old_loaded", "bool", "Whether the older version loaded."},
         {"new_loaded", "bool", "Whether the newer version loaded."},
         {"old_message", "str", "Why the older version did not load; empty when it did."},
         {"new_message", "str", "Why the newer version did not load; empty when it did."},
         {"records", "tuple[RecordChange, ...]",
          "Removed and changed records in the older order, then the added ones."}});
    t.queryChange = NamedTuple(
        m, "QueryChange", "A query whose answer for a key changed; immutable.",
        {{"query", "str", "The query, as the C++ interface CADXmlCfg names it."},
         {"key", "str", "The key it was asked."},
         {"before", "str | None", "The older answer in words; None when nothing was found."},
         {"after", "str | None", "The newer answer; None when nothing was found."}});
    // The five defaults leave the name required. The default colour 0 is outside 1 to 255 and so
    // stands for no colour given.
    t.layerFacts = NamedTuple(
        m, "LayerFacts",
        "A layer of a drawing, whose colour and line type its entities drawn ByLayer take.",
        {{"name", "str", "The layer's name."},
         {"colour", "int", "Its colour number, 1 to 255; any other: no colour given."},
         {"true_colour", "bool", "Whether rgb is its colour."},
         {"rgb", "int", "With true_colour, the colour as 0xRRGGBB."},
         {"line_type", "str", "Its line type; empty when not given."},
         {"line", "int", "Where the drawing gives it (a DXF line); 0 when not known."}},
        py::make_tuple(0, false, 0, "", 0));
    // There are twelve fields and twelve defaults, so a caller names just what the entity has. The
    // colour starts at 256, ByLayer, and an entity without a colour of its own thus takes its
    // layer's. The defaults for values and coordinates are empty tuples, which all instances can
    // share because they cannot be changed.
    t.entityFacts = NamedTuple(
        m, "EntityFacts",
        "An entity as a CAD program holds it: what its judgement by the standard needs, with no "
        "file behind it.",
        {{"handle", "str", "Named by its findings; may be empty."},
         {"layer", "str", "The drawing layer it is on."},
         {"entity_type", "str", "The DXF entity name: LWPOLYLINE, INSERT, POINT, HATCH..."},
         {"code", "str",
          "Its entity code; empty for none, and then a block reference takes the code whose Ent "
          "names its block."},
         {"block_name", "str", "A block reference's block; empty for other entities."},
         {"colour", "int",
          "The colour number as drawn: 1 to 255, 0 ByBlock, 256 ByLayer; any other is no colour."},
         {"true_colour", "bool", "Whether rgb is its colour."},
         {"rgb", "int", "With true_colour, the colour as 0xRRGGBB."},
         {"line_type", "str", "The line type as drawn: a name, ByLayer or empty, or ByBlock."},
         {"values", "Iterable[tuple[str, str]] | dict[str, str]",
          "CAD attribute codes and values; the first of a code wins."},
         {"coordinates", "Iterable[tuple[float, float] | tuple[float, float, float]]",
          "The figure: no point, one, or the line through the points."},
         {"closed", "bool", "The line closes from the last point back to the first."}},
        py::make_tuple("", "", "", "", "", 256, false, 0, "", py::tuple(), py::tuple(), false));
    t.verdict = NamedTuple(
        m, "Verdict", "What became of one entity judged; immutable.",
        {{"judged", "bool", "Whether it was judged."},
         {"findings", "tuple[Finding, ...]", "Its findings, in a drawing check's order."},
         {"code", "str", "The code it was judged by: its own, else its block's; empty for none."},
         {"layer_defined", "bool", "Whether its layer is in CADLayerSet.xml."},
         {"gis_layer", "str", "The code of the GIS layer it is meant for; empty for none."},
         {"exportable", "bool", "Whether an export can write it there."},
         {"values", "tuple[tuple[str, str], ...]",
          "The GIS fields that get a value, in the layer's order, each with its text."}});
    t.diff = NamedTuple(
        m, "Diff", "What differs between two standards; immutable. Both empty: they are equal.",
        {{"files", "tuple[FileChanges, ...]",
          "The files that differ (a file loaded on one side only too), in the library's order."},
         {"queries", "tuple[QueryChange, ...]",
          "The answers of the joining queries that differ."}});
}

// Adds the tools to the class of the Standard and to the module. The py::arg entries are matched
// to the C++ parameters by position, so their order must be that of the function bound, and the
// signature written in each docstring has to be kept in step by hand.
void DefineTools(py::module_& m, py::class_<Holder>& cls) {
    // The default for ignore is one object shared by all calls, which does no harm as a tuple
    // cannot be changed.
    cls.def("check", &Check, py::arg("ignore") = py::tuple(),
            "check(self, ignore: Iterable[str] = ()) -> list[Finding]\n\nRuns the standard's "
            "checker over the directory and returns its findings in file and line order, "
            "leaving out those of the rule ids in ignore (ValueError for an id of no rule). "
            "Raises OSError when the directory cannot be read at all.");
    cls.def("check_drawing", &CheckDrawing, py::arg("path"), py::arg("xdata_app") = py::none(),
            py::arg("ignore") = py::tuple(), py::arg("encoding") = py::none(),
            "check_drawing(self, path: str | bytes | os.PathLike[str] | os.PathLike[bytes], "
            "xdata_app: str | None = None, ignore: Iterable[str] = (), encoding: str | None = "
            "None) -> DrawingFindings\n\n"
            "Judges every entity of a DXF drawing by the standard and returns the findings in "
            "the report's order: about the drawing's layers first, then the entities in the "
            "drawing's order; the list says what the check counted (counts). An entity's code is "
            "the first string of its extended data under "
            "the application xdata_app (CADXMLCFG when None). The drawing's texts are read in "
            "encoding (an iconv name), else in the one the drawing says. Raises cadxmlcfg.Error "
            "when the drawing cannot be read.");
    cls.def("export_drawing", &ExportDrawing, py::arg("path"), py::arg("out"),
            py::arg("format") = "GPKG", py::arg("srs") = py::none(), py::arg("overwrite") = false,
            py::arg("xdata_app") = py::none(), py::arg("encoding") = py::none(),
            "export_drawing(self, path: str | bytes | os.PathLike[str] | os.PathLike[bytes], "
            "out: str | bytes | os.PathLike[str] | os.PathLike[bytes], format: str = 'GPKG', "
            "srs: str | None = None, overwrite: bool = False, xdata_app: str | None = None, "
            "encoding: str | None = None) -> Export\n\nWrites the drawing's entities into one "
            "layer of out per GIS layer of the "
            "standard that receives features, with GDAL's driver format, in the coordinate "
            "system srs (anything GDAL's SetFromUserInput reads; None for none). out appears "
            "whole or not at all; with overwrite, an earlier export's output is replaced. "
            "xdata_app and encoding are as for check_drawing. "
            "Returns what was written per GIS layer, with the findings and their counts; raises "
            "cadxmlcfg.Error with the reason when nothing could be written, and "
            "KeyboardInterrupt, having undone its work, when interrupted.");
    // Both arguments are taken as plain Python objects because each accepts several types; Report
    // and the helpers it calls sort them out and raise for the rest.
    cls.def("report", &Report, py::arg("path"), py::arg("diff") = py::none(),
            "report(self, path: str | bytes | os.PathLike[str] | os.PathLike[bytes], diff: "
            "Standard | str | bytes | os.PathLike[str] | os.PathLike[bytes] | None = None) -> "
            "Page\n\nWrites the standard as one HTML page, with the checker's findings at the "
            "records they concern and, given diff (an older version, or its directory), what "
            "changed since. The page is written whole: as a new file, or in place of an earlier "
            "page, never of another file or of one named as a definition file. A definition "
            "loaded before shows no line numbers. Raises cadxmlcfg.Error when it cannot be "
            "written.");
    // Registered without a constructor, so Python code cannot create one directly; entity_judge
    // below is the way to get one, which ensures that it has a standard and its options.
    py::class_<Judge>(
        m, "EntityJudge",
        "Judges entities given as facts (EntityFacts), one at a time, as check_drawing judges "
        "the entities it reads, for a CAD host that checks each entity as its user draws it. "
        "Calls release the GIL; threads take turns.")
        .def("set_layers", &Judge::SetLayers, py::arg("layers"),
             "set_layers(self, layers: Iterable[LayerFacts]) -> list[Finding]\n\nThe drawing's "
             "layers, in place of those given before: the findings about them.")
        .def("judge", &Judge::JudgeEntity, py::arg("entity"),
             "judge(self, entity: EntityFacts) -> Verdict\n\nIts findings and where it goes in "
             "the GIS.")
        .def("undefined_layers", &Judge::UndefinedLayers,
             "undefined_layers(self) -> list[Finding]\n\nThe layers that entities judged so "
             "far are on and CADLayerSet.xml lacks, each once with the count of its entities.");
    // The lambda takes self as a Python object and not as a Holder reference, because the judge
    // must hold a counted reference to it. A program may then drop its Standard and go on judging.
    cls.def(
        "entity_judge",
        [](const py::object& self, const std::string& name, const py::object& xdataApp,
           const py::object& ignore) {
            drawing::JudgeOptions options;
            options.drawing = name;
            XdataApp("entity_judge", xdataApp, options.convention);
            options.ignored = IgnoredRules("entity_judge", ignore, drawing::DrawingRules());
            // The arguments have been checked by now, so the standard is loaded only for a valid
            // call. The unique_ptr hands the judge over to Python; the class holds a mutex and
            // could not be copied or moved into the result.
            return std::make_unique<Judge>(self, options);
        },
        py::arg("drawing") = "", py::arg("xdata_app") = py::none(), py::arg("ignore") = py::tuple(),
        "entity_judge(self, drawing: str = '', xdata_app: str | None = None, ignore: "
        "Iterable[str] = ()) -> EntityJudge\n\nA judge of the entities of one drawing, named "
        "drawing in the findings, by this standard. Raises cadxmlcfg.Error when the standard "
        "does not load.");
    m.def("find_drawings", &FindDrawingsOf, py::arg("paths"),
          "find_drawings(paths: Iterable[str | bytes | os.PathLike[str] | os.PathLike[bytes]]) "
          "-> DrawingSet\n\nThe drawings that files and folders name, as the batch commands of "
          "cadcfg find them: a file as given; below a folder (its subfolders too, not through "
          "a symbolic link to a folder), the files named *.dxf, and *.dwg where GDAL reads "
          "DWG, letter case ignored.");
    m.def("batch_outputs", &BatchOutputsOf, py::arg("drawings"), py::arg("folder"),
          py::arg("format") = "GPKG",
          "batch_outputs(drawings: Iterable[str | bytes | os.PathLike[str] | "
          "os.PathLike[bytes]], folder: str | bytes | os.PathLike[str] | os.PathLike[bytes], "
          "format: str = 'GPKG') -> list[str]\n\nWhere the batch export (cadcfg export -o "
          "FOLDER) writes each drawing's output in folder, in the drawings' order: named after "
          "the drawing, with the format's extension where the format writes one dataset. "
          "Raises cadxmlcfg.Error for a format the export does not write, or when two drawings "
          "would get the same output.");
    // A function of the module rather than a method, so that a batch can ask about a directory
    // without making a Standard first; diff below accepts both forms for the same reason.
    m.def("ready_for_drawings", &ReadyForDrawings, py::arg("standard"),
          "ready_for_drawings(standard: Standard | str | bytes | os.PathLike[str] | "
          "os.PathLike[bytes]) -> None\n\nLoads the definitions that a drawing is judged by, of "
          "a Standard or the directory of one; raises cadxmlcfg.Error with the reason when one "
          "does not load, and then no drawing can be checked or exported (a batch stops before "
          "its first), OSError for a directory that does not exist.");
    m.def("summary_line", &SummaryLine, py::arg("report"),
          "summary_line(report: DrawingReport) -> str\n\nThe line that sums up one drawing of "
          "a batch, as cadcfg's batch commands write it (ending in a newline).");
    m.def("batch_summary", &BatchSummary, py::arg("reports"),
          "batch_summary(reports: Iterable[DrawingReport]) -> str\n\nThe end of a batch's "
          "text, as cadcfg's batch commands write it: a summary line per drawing, in their "
          "order, then the total.");
    // The optional arguments make the plain call the lenient one: without strict and without
    // errors, the reports alone decide the code.
    m.def("batch_exit_code", &BatchExit, py::arg("reports"), py::arg("strict") = false,
          py::arg("errors") = py::tuple(),
          "batch_exit_code(reports: Iterable[DrawingReport], strict: bool = False, errors: "
          "Iterable[str] = ()) -> int\n\nWhat cadcfg's batch commands exit with after these "
          "drawings: the worst of theirs, a drawing that did not run or wrote nothing counting "
          "as its error (1); 1 for errors (with strict, warnings too) or for any of errors (the "
          "paths that named no drawing, DrawingSet.errors), else 0; 2 when there is no "
          "drawing.");
    // The Python names are old and new; the C++ parameters are called older and newer, as new is a
    // keyword there.
    m.def("diff", &Diff, py::arg("old"), py::arg("new"),
          "diff(old: Standard | str | bytes | os.PathLike[str] | os.PathLike[bytes], new: "
          "Standard | str | bytes | os.PathLike[str] | os.PathLike[bytes]) -> Diff\n\nCompares "
          "two standards (or the directories of two) file by file, records matched by each "
          "file's key, and the answers of the queries that join files for every key either "
          "has. Raises OSError for a directory that does not exist.");
}

}  // namespace cadpy

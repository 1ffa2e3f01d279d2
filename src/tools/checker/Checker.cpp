#include <cadxmlcfg/tools/Checker.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string_view>
#include <tuple>

#include <cadxmlcfg/foundation/ComString.h>

#include "tools/checker/EncodingCheck.h"
#include "tools/checker/Internal.h"
#include "tools/text/LoadFailureWords.h"

namespace cadxmlcfg::tools {

namespace {

struct RuleEntry {
    const char* id;
    Severity severity;
    std::string summary;
    const char* help;
};

// The find-one lookups that answer with the last match, by the descriptions.
std::string LastMatchGetters() {
    std::vector<std::string> names;
    for (const cadxmlcfg::FileDescription* file : cadxmlcfg::Descriptions()) {
        for (const cadxmlcfg::LookupDescription& l : file->lookups) {
            if (l.kind != cadxmlcfg::LookupDescription::Kind::FindOne ||
                l.match != cadxmlcfg::Match::Last)
                continue;
            names.push_back(l.getter);
        }
    }
    return detail::Joined(names);
}

// Errors for what makes the library answer wrongly or not at all; warnings for what it reads
// other than the author meant; notes for what the checker could not judge, or what only a host
// may read.
const std::vector<RuleEntry>& RuleTable() {
    static const std::vector<RuleEntry> rules{
        {"file-missing", Severity::Error,
         "a definition file is not in the directory: the CAD application finds none of its "
         "records and every lookup of it answers 0",
         "Add the file, with its document element, to the directory; file names count letter "
         "case."},
        {"file-unreadable", Severity::Error,
         "a definition file cannot be opened, or is not a regular file: the library cannot "
         "load it",
         "Make it a regular file that the user of the CAD application may read."},
        {"not-well-formed", Severity::Error,
         "a definition file is not well-formed XML (line, column and reason): the library "
         "refuses it whole",
         "Correct the XML at the place the finding names."},
        {"wrong-root", Severity::Error,
         "the document element is not the one the definition reads: the library leaves it "
         "unloaded",
         "Rename the document element to the one the file needs (its name counts letter case), "
         "or move the content to the file it belongs in."},
        {"bad-encoding", Severity::Error,
         "the bytes are not valid in the declared encoding (UTF-8 when none is declared), or the "
         "encoding is unknown: the library refuses the file; hints the encoding the bytes read "
         "in, such as GB18030",
         "Declare the encoding the bytes are in, such as <?xml version=\"1.0\" "
         "encoding=\"GB18030\"?>, or convert the file to the declared one."},
        {"dangling-link", Severity::Error,
         "a field that names a record of another file (an entity's layer, a command's entity, a "
         "subject's member, a mapping's attribute, ...) names nothing there, judged with the "
         "comparison of the library's join; hints a target that differs only in letter case or "
         "blanks",
         "Add the record it names to the other file, or correct the name; where a hint says the "
         "two differ only in letter case or blanks, write them alike."},
        {"default-refused", Severity::Error,
         "a DefaultValue that its own GIS field refuses: not of its DataType, longer than its "
         "Length or outside its Domain; the export drops it",
         "Write a DefaultValue that the field takes, or widen the field."},
        {"reversed-range", Severity::Error,
         "a Domain range min|max of a number field whose minimum is above its maximum: the "
         "drawing check refuses every value",
         "Write the smaller number first."},
        {"domain-not-of-type", Severity::Error,
         "a Domain value that is not of its field's DataType (a word in the Domain of a number "
         "field): the drawing check never meets such a value",
         "List values of the DataType, or correct the DataType."},
        {"reversed-extent", Severity::Error,
         "a GIS layer's extent that is set but empty (MinX not below MaxX, or MinY not below "
         "MaxY): the drawing check then tests no coordinates against it",
         "Give the smaller coordinate to the Min key and the larger to the Max key, or set all "
         "four to 0 for no extent."},
        {"repeated-nature-pair", Severity::Error,
         "a mapping record with more than one attribute pair marked IsNatrueAttr: each such "
         "field gets the entity code and its CAD attribute is never read",
         "Mark only the pair whose GIS field holds the entity code."},
        {"duplicate-layer-name", Severity::Error,
         "two GIS layers with one LayerName, letter case ignored: the export writes each as "
         "the output layer its LayerName names, and refuses to write the two as one",
         "Give each GIS layer its own LayerName."},
        {"duplicate-attr-code", Severity::Error,
         "a GIS attribute set that names one field twice (AttrCode, letter case ignored): an "
         "output layer holds one field of a name, so the export leaves its GIS layers out, and "
         "getGisFieldNameByCode finds only the first",
         "Give each GIS attribute its own AttrCode, or remove the repeat."},
        {"misdeclared-encoding", Severity::Warning,
         "the file declares a Chinese encoding but its bytes are UTF-8: its texts arrive garbled",
         "Declare encoding=\"UTF-8\", or convert the file to the declared encoding."},
        {"unreachable-record", Severity::Warning,
         "records whose keys are equal under the lookup's comparison shadow each other: the "
         "lookup answers with the first (" +
             LastMatchGetters() +
             ": the last) and never with the others; one finding names them all",
         "Give each record its own key, or remove the repeat."},
        {"merged-in-listing", Severity::Warning,
         "identifiers equal but for letter case: the listing names only the first of them",
         "Write the identifier in one spelling, or make the two distinct."},
        {"link-disagrees", Severity::Warning,
         "a record names another that says otherwise: an entity listed under one layer in the "
         "layer-to-entity file, or drawn by a command on one layer, whose own LayerID names "
         "another",
         "Make the two name the same record: move the entry, or correct the field the finding "
         "names."},
        {"blank-around-id", Severity::Warning,
         "an identifier or key with blanks at its start or end: lookups compare texts as they "
         "stand",
         "Remove the blanks."},
        {"key-in-wrong-form", Severity::Warning,
         "a key written where the reader does not look (an attribute for a child element or the "
         "reverse, the other layout of an IsAttr file, pairs outside Attributes): it is ignored",
         "Write the key in the form the finding names, or change IsAttr on the document "
         "element when the whole file uses the other form."},
        {"unknown-key", Severity::Warning,
         "an attribute or child element that is no key but close to one (child element names "
         "count letter case): it is ignored; says which key was meant",
         "Rename it to the key the finding names."},
        {"repeated-key", Severity::Warning,
         "a key given twice in one element (an attribute twice in other letter case): the reader "
         "takes the first",
         "Keep one of them."},
        {"missing-id", Severity::Warning,
         "a record without its identifier: it is stored with an empty one, and no lookup finds it",
         "Give the record its identifier, or remove an element that is not meant as a record."},
        {"not-a-number", Severity::Warning,
         "a numeric key whose text the conversion reads as 0 or cuts short",
         "Write a whole number, or a decimal number with a point, as the finding says."},
        {"not-a-boolean", Severity::Warning,
         "a flag whose text reads as false although it is neither false nor 0 (only true and 1 "
         "count as true)",
         "Write true or false."},
        {"unknown-value", Severity::Warning,
         "a value outside the vocabulary or range the drawing features know for its field (a "
         "DataType, an entity type of EntType, a colour number, a line weight), judged where the "
         "file's other values of the field follow it; says what the tools do with it and the "
         "nearest value they know",
         "Write a value the finding lists; where it offers one, the value it suggests."},
        {"list-separator", Severity::Warning,
         "an item of a list of names (EntType) with \",\" or \";\" in it: the reader splits the "
         "list at \"|\" only, so the item is one name that matches nothing",
         "Separate the items with \"|\"."},
        {"advisory-link", Severity::Note,
         "a field the library never reads but hosts take for a name of another file's records "
         "(a logic rule's elements as entity codes) names nothing there, while other records of "
         "the file do",
         "If it is meant as such a name, correct it or add the record it names."},
        {"unused-vocabulary", Severity::Note,
         "no value of a field in a file is one the drawing features know (its DataTypes, colour "
         "numbers, entity types): a host may give the field a meaning of its own, but the "
         "drawing check and the export cannot use it",
         "If the drawing check and the export are to use the standard, write the values the "
         "finding lists."},
        {"unchecked-links", Severity::Note,
         "a definition file did not load, so the links into it from the other files were not "
         "checked: says which, and why the file did not load",
         "Correct the file that did not load (its own finding says why), then check again."},
    };
    return rules;
}

using cadxmlcfg::FileDescription;
using cadxmlcfg::LoadFailure;
using cadxmlcfg::Standard;

std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

bool ListDirectory(const std::string& dir, std::vector<std::string>& names, std::string& error) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) {
        error = "cannot read the directory '" + dir + "': " + std::strerror(errno) + ".";
        return false;
    }
    while (const dirent* e = ::readdir(d)) names.push_back(e->d_name);
    ::closedir(d);
    return true;
}

// The bytes of a file, for the encoding check: read without blocking, regular files only.
bool ReadBytes(const std::string& path, std::string& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return false;
    struct stat st;
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    char buffer[65536];
    while (ok) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) break;
        if (n < 0) {
            ok = errno == EINTR;
            continue;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return ok;
}

std::string EncodingWhy(const detail::EncodingCheck& enc) {
    if (!enc.declared) return "the file declares no encoding, so it is read as UTF-8";
    return "the file is read as " + enc.encoding;
}

std::string EncodingMessage(const FileDescription& file, const detail::EncodingCheck& enc) {
    std::string m = "bytes " + enc.badBytes + " are not valid " + enc.encoding + " (" +
                    EncodingWhy(enc) + "): the library refuses the whole file, and " +
                    file.askedBy + " finds none of its " + Plural(file.record->noun) + ".";
    if (enc.readsAs == "GB18030")
        return m + " The bytes read as GB18030 (" + detail::Quote(enc.sample) +
               "): declare it with <?xml version=\"1.0\" encoding=\"GB18030\"?>, or convert the "
               "file to UTF-8.";
    if (enc.readsAs == "UTF-8")
        return m + " The bytes read as UTF-8 (" + detail::Quote(enc.sample) +
               "): declare encoding=\"UTF-8\", or remove the encoding from the declaration.";
    return m + " Convert the file to " + enc.encoding +
           ", or declare the encoding its bytes are in.";
}

void FileMissing(const FileDescription& file, const std::string& path,
                 const std::vector<std::string>& entries, detail::Sink& sink) {
    std::string m = std::string(file.fileName) + " is missing: " + file.askedBy +
                    " finds none of its " + Plural(file.record->noun) +
                    " (every lookup of it answers 0). Add the file (document element <" +
                    file.root + ">) to the directory.";
    for (const std::string& name : entries) {
        if (name != file.fileName && CComString(name).CompareNoCase(file.fileName) == 0) {
            m += " A file '" + name +
                 "' is there, but file names count letter case: rename it to " + file.fileName +
                 ".";
            break;
        }
    }
    sink.Add("file-missing", path, 0, 0, std::move(m));
}

void WrongRoot(const FileDescription& file, const std::string& path,
               const Standard::LoadState& state, detail::Sink& sink) {
    const std::string& found = state.root;
    std::string m = "the document element is <" + found + ">, but " + file.fileName +
                    " must have <" + file.root + ">: the library does not load the file, and " +
                    file.askedBy + " finds none of its " + Plural(file.record->noun) +
                    ". Rename the document element to <" + file.root + ">";
    if (CComString(found).CompareNoCase(file.root) == 0) {
        m += " (its name counts letter case)";
    } else {
        for (const FileDescription* other : cadxmlcfg::Descriptions()) {
            if (found == other->root) {
                m += std::string(", or, if this is the content of ") + other->fileName +
                     ", move it there";
                break;
            }
        }
    }
    sink.Add("wrong-root", path, state.line, 0, m + ".");
}

// The records of a loaded definition, with what its load heard of each.
std::vector<detail::Record> Records(Standard& standard, const FileDescription& file,
                                    const detail::HeardFile& heard) {
    const cadxmlcfg::LevelDescription& level = *file.record;
    const cadxmlcfg::LevelDescription* nested =
        heard.switchOn && file.switchKind == FileDescription::Switch::Layout &&
                level.nestedWhenSwitched
            ? level.nestedWhenSwitched
            : level.nested;
    std::vector<detail::Record> records;
    const std::size_t count = standard.RecordCount(file);
    for (std::size_t i = 0; i < count; ++i) {
        const void* data = standard.RecordAt(file, i);
        const detail::HeardRecord* h = i < heard.records.size() ? &heard.records[i] : nullptr;
        detail::Record r{&level, data, h, {}};
        if (nested && level.nestedCount) {
            for (std::size_t j = 0; j < level.nestedCount(data); ++j) {
                const bool known = h && j < h->nested.size();
                r.nested.push_back(
                    {nested, level.nestedAt(data, j), known ? &h->nested[j] : nullptr, {}});
            }
        }
        records.push_back(std::move(r));
    }
    return records;
}

}  // namespace

namespace detail {

void CheckFile(Standard& standard, const FileDescription& file, const std::string& dir,
               const std::vector<std::string>& entries, const std::string_view* bytes,
               detail::CheckedFile& checked, detail::Sink& sink) {
    const std::string path = JoinPath(dir, file.fileName);
    checked.file = &file;
    checked.path = path;
    detail::Hearing hearing(checked.heard);
    const Standard::LoadState state =
        bytes ? standard.LoadBytes(file, *bytes, &hearing) : standard.Load(file, &hearing);
    checked.state = state;
    if (!state.loaded) {
        std::string reason;
        switch (state.failure) {
            case LoadFailure::Missing:
                FileMissing(file, path, entries, sink);
                return;
            case LoadFailure::NotRegularFile: {
                struct stat st;
                reason = ::stat(state.path.c_str(), &st) == 0 && S_ISDIR(st.st_mode)
                             ? "it is a directory"
                             : WordsOf(LoadFailure::NotRegularFile).sentence;
                break;
            }
            case LoadFailure::Unreadable:
                reason = state.message.empty() ? "reading it failed" : state.message;
                break;
            default:
                break;
        }
        if (!reason.empty()) {
            sink.Add("file-unreadable", path, 0, 0,
                     std::string(file.fileName) + " cannot be read (" + reason +
                         "): the library cannot load it. Make it a regular file that the host's "
                         "user may read.");
            return;
        }
    }

    std::string onDisk;
    const bool read = bytes || ReadBytes(state.path.str(), onDisk);
    const detail::EncodingCheck enc =
        read ? detail::CheckEncoding(bytes ? std::string(*bytes) : onDisk)
             : detail::EncodingCheck{};
    bool encodingReported = false;
    if (!enc.known && !state.loaded) {
        sink.Add("bad-encoding", path, 1, 0,
                 "the file declares encoding '" + enc.encoding +
                     "', which the reader does not know: the library refuses the whole file, and " +
                     file.askedBy + " finds none of its " + Plural(file.record->noun) +
                     ". Declare UTF-8 or GB18030 and store the bytes in that encoding.");
        encodingReported = true;
    } else if (!enc.valid) {
        sink.Add("bad-encoding", path, enc.line, enc.column, EncodingMessage(file, enc));
        encodingReported = true;
    } else if (enc.looksUtf8) {
        sink.Add("misdeclared-encoding", path, enc.line, 0,
                 "the file declares " + enc.encoding +
                     ", but its bytes are UTF-8: the reader turns " +
                     detail::Quote(enc.sampleUtf8) + " into " + detail::Quote(enc.sampleDeclared) +
                     ". Declare encoding=\"UTF-8\", or convert the file to " + enc.encoding + ".");
    }

    if (!state.loaded) {
        if (state.failure == LoadFailure::WrongRoot) {
            // A root of the wrong name in bytes that are not valid: the bytes come first.
            if (!encodingReported) WrongRoot(file, path, state, sink);
            return;
        }
        // The parser's first fault, or for a limit on hostile files the place it had reached.
        const long line = state.line;
        const long column = state.failure == LoadFailure::OverLimit ? 0 : state.column;
        const std::string why = state.message.empty() ? "the reader gave no reason" : state.message;
        // The bytes went wrong first: what the parser says at or after them follows from that.
        if (encodingReported && (line == 0 || line >= enc.line)) return;
        sink.Add("not-well-formed", path, line, column,
                 std::string(file.fileName) + " is not well-formed XML: " + why +
                     ". The library refuses the whole file, and " + file.askedBy +
                     " finds none of its " + Plural(file.record->noun) +
                     "; correct the XML at this place.");
        return;
    }
    checked.loaded = true;
    checked.records = Records(standard, file, checked.heard);
    detail::CheckKeys(checked, sink);
    detail::CheckLookups(checked, sink);
    detail::CheckValues(checked, sink);
}

bool ListEntries(const std::string& dir, std::vector<std::string>& entries, std::string& error) {
    return ListDirectory(dir, entries, error);
}

CheckReport Assemble(const std::vector<CheckedFile>& files, std::vector<Diagnostic> found,
                     const CheckOptions& options) {
    CheckReport report;
    Sink sink;
    detail::CheckLinks(files, sink);
    detail::CheckGisNames(files, sink);
    for (Diagnostic& d : sink.diagnostics()) found.push_back(std::move(d));
    for (const CheckedFile& f : files) report.filesRead += f.loaded ? 1 : 0;
    for (Diagnostic& d : found) {
        if (options.ignored.count(d.rule)) continue;
        report.failed = report.failed || d.severity == Severity::Error ||
                        (options.strict && d.severity == Severity::Warning);
        report.diagnostics.push_back(std::move(d));
    }
    SortFindings(report.diagnostics);
    return report;
}

void SortFindings(std::vector<Diagnostic>& found) {
    // The files by rank in the order of their paths, so that the sort compares numbers: the
    // findings of a file come in runs, and a path is looked up once a run.
    std::vector<const std::string*> paths;
    for (const Diagnostic& d : found)
        if (paths.empty() || *paths.back() != d.file) paths.push_back(&d.file);
    std::sort(paths.begin(), paths.end(),
              [](const std::string* a, const std::string* b) { return *a < *b; });
    paths.erase(std::unique(paths.begin(), paths.end(),
                            [](const std::string* a, const std::string* b) { return *a == *b; }),
                paths.end());
    struct Place {
        std::size_t file;
        Diagnostic* d;
    };
    std::vector<Place> order;
    order.reserve(found.size());
    std::size_t rank = 0;
    for (Diagnostic& d : found) {
        if (*paths[rank] != d.file)
            rank = static_cast<std::size_t>(
                std::lower_bound(
                    paths.begin(), paths.end(), &d,
                    [](const std::string* p, const Diagnostic* x) { return *p < x->file; }) -
                paths.begin());
        order.push_back({rank, &d});
    }
    std::stable_sort(order.begin(), order.end(), [](const Place& a, const Place& b) {
        return std::tie(a.file, a.d->line, a.d->column, a.d->rule) <
               std::tie(b.file, b.d->line, b.d->column, b.d->rule);
    });
    std::vector<Diagnostic> sorted;
    sorted.reserve(found.size());
    for (const Place& p : order) sorted.push_back(std::move(*p.d));
    found = std::move(sorted);
}

void Sink::Add(const std::string& rule, const std::string& file, long line, long column,
               std::string message, std::vector<Location> related, std::shared_ptr<const Fix> fix) {
    m_diagnostics.push_back(Diagnostic{file, line, column, SeverityOf(rule), rule,
                                       std::move(message), std::move(related), std::move(fix)});
}

std::string WhyNotLoaded(const CheckedFile& file) {
    const Standard::LoadState& state = file.state;
    const std::string said = WordsOf(state.failure).sentence;
    switch (state.failure) {
        case LoadFailure::NotWellFormed:
        case LoadFailure::OverLimit:
            return state.line > 0 ? said + " at line " + std::to_string(state.line) : said;
        case LoadFailure::WrongRoot:
            return said + " <" + state.root + ">, not <" + file.file->root + ">";
        default:
            return said;
    }
}

std::string Joined(const std::vector<std::string>& items) {
    std::string out;
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (i) out += i + 1 == items.size() ? " and " : ", ";
        out += items[i];
    }
    return out;
}

Severity SeverityOf(const std::string& rule) {
    for (const RuleEntry& r : RuleTable())
        if (rule == r.id) return r.severity;
    return Severity::Warning;
}

bool SameNoCase(const std::string& a, const std::string& b) {
    return CComString(a).CompareNoCase(b.c_str()) == 0;
}

std::string Quote(const std::string& text) {
    // Long texts are cut at a character boundary: a message names a value, it does not copy it.
    constexpr std::size_t kShown = 60;
    std::string out = "'";
    std::size_t chars = 0;
    for (char c : text) {
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80 && chars++ == kShown) {
            out += "...";
            break;
        }
        switch (c) {
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                out += c;
        }
    }
    return out + "'";
}

}  // namespace detail

CheckReport RunChecks(Standard& standard, const CheckOptions& options) {
    std::vector<std::string> entries;
    std::string error;
    if (!ListDirectory(options.cfgDir, entries, error)) {
        CheckReport report;
        report.error = error;
        report.ran = false;
        report.failed = true;
        return report;
    }
    detail::Sink sink;
    std::vector<detail::CheckedFile> files(cadxmlcfg::Descriptions().size());
    for (std::size_t i = 0; i < files.size(); ++i)
        detail::CheckFile(standard, *cadxmlcfg::Descriptions()[i], options.cfgDir, entries, nullptr,
                          files[i], sink);
    return detail::Assemble(files, std::move(sink.diagnostics()), options);
}

CheckReport RunChecks(const CheckOptions& options) {
    Standard standard(CComString(options.cfgDir.empty() ? "." : options.cfgDir));
    return RunChecks(standard, options);
}

const std::vector<RuleInfo>& Rules() {
    static const std::vector<RuleInfo> rules = [] {
        std::vector<RuleInfo> out;
        for (const RuleEntry& r : RuleTable())
            out.push_back({r.id, std::string(SeverityName(r.severity)) + ": " + r.summary,
                           r.severity, r.help});
        return out;
    }();
    return rules;
}

const char* SeverityName(Severity severity) {
    switch (severity) {
        case Severity::Error:
            return "error";
        case Severity::Warning:
            return "warning";
        case Severity::Note:
            break;
    }
    return "note";
}

}  // namespace cadxmlcfg::tools

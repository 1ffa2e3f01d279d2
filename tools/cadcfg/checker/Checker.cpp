/*
 * Checks the definition files of one directory and gathers what is wrong with them into a report.
 * RunChecks lists the directory, passes the format of each file to CheckFile, compares the loaded
 * files with each other through CheckLinks, then drops ignored rules and sorts the rest. CheckFile
 * goes from opening to encoding, well-formedness and document element, and reads records only when
 * these hold. Findings meet in one Sink, which takes their severity from the rule table. Probe and
 * ProbeFile follow the same order for a single file but answer with a state and a reason instead
 * of findings.
 */
#include "Checker.h"

#include <dirent.h>
#include <libxml/xmlerror.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include <cadxmlcfg/foundation/ComString.h>

#include "Standard.h"

namespace cadcfg {

namespace {

// The id is the same text that Sink::Add receives and that CheckOptions::ignored holds, so a
// renamed rule must change in the calls that report it too. The severity stands only here, not in
// those calls.
struct RuleEntry {
    const char* id;
    Severity severity;
    const char* summary;
};

// Errors for what makes the library answer wrongly or not at all; warnings for what it reads
// other than the author meant.
const std::vector<RuleEntry>& RuleTable() {
    // Built on the first call and kept, so the references handed out stay valid. Rules() lists the
    // rules in this order.
    static const std::vector<RuleEntry> rules{
        {"file-missing", Severity::Error,
         "a definition file is not in the directory: its definition stays unloaded and every "
         "lookup of it answers 0"},
        {"file-unreadable", Severity::Error,
         "a definition file cannot be opened, or is not a regular file: the library cannot "
         "load it"},
        {"not-well-formed", Severity::Error,
         "a definition file is not well-formed XML (line, column and reason): the library "
         "refuses it whole"},
        {"wrong-root", Severity::Error,
         "the document element is not the one the definition reads: the library leaves it "
         "unloaded"},
        {"bad-encoding", Severity::Error,
         "the bytes are not valid in the declared encoding (UTF-8 when none is declared), or the "
         "encoding is unknown: the library refuses the file; hints the encoding the bytes read "
         "in, such as GB18030"},
        {"dangling-link", Severity::Error,
         "a link to another file names nothing there, judged with the comparison of the "
         "library's join; hints a target that differs only in letter case or blanks"},
        {"misdeclared-encoding", Severity::Warning,
         "the file declares a Chinese encoding but its bytes are UTF-8: its texts arrive garbled"},
        {"unreachable-record", Severity::Warning,
         "a record whose key equals another's under the lookup's comparison: the lookup answers "
         "with the first (getLayerName and getFieldAttrDef: the last) and never with this one"},
        {"merged-in-listing", Severity::Warning,
         "identifiers equal but for letter case: the listing names only the first of them"},
        {"blank-around-id", Severity::Warning,
         "an identifier or key with blanks at its start or end: lookups compare texts as they "
         "stand"},
        {"key-in-wrong-form", Severity::Warning,
         "a key written where the reader does not look (an attribute for a child element or the "
         "reverse, the other layout of an IsAttr file, pairs outside Attributes): it is ignored"},
        {"unknown-key", Severity::Warning,
         "an attribute or child element that is no key but close to one (child element names "
         "count letter case): it is ignored; says which key was meant"},
        {"repeated-key", Severity::Warning,
         "a key given twice in one element: the reader takes the first"},
        {"missing-id", Severity::Warning,
         "a record without its identifier: it is stored with an empty one"},
        {"not-a-number", Severity::Warning,
         "a numeric key whose text the conversion reads as 0 or cuts short"},
        {"not-a-boolean", Severity::Warning,
         "a flag whose text reads as false although it is neither false nor 0 (only true and 1 "
         "count as true)"},
    };
    return rules;
}

// An empty directory gives the bare name, which is relative to the current directory; adding a
// slash there would point at the file system's root. "cfg" and "cfg/" both give "cfg/NAME".
std::string JoinPath(const std::string& dir, const std::string& name) {
    if (dir.empty()) return name;
    return dir.back() == '/' ? dir + name : dir + "/" + name;
}

// Appends the bare names in the order the system returns them, which is unsorted and includes "."
// and "..". An empty dir means the current directory, as in JoinPath. On failure names stays as it
// was and error holds a sentence ready for the report.
bool ListDirectory(const std::string& dir, std::vector<std::string>& names, std::string& error) {
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) {
        error = "cannot read the directory '" + dir + "': " + std::strerror(errno) +
                ". Name a directory that holds the definition files (--cfg DIR).";
        return false;
    }
    while (const dirent* e = ::readdir(d)) names.push_back(e->d_name);
    ::closedir(d);
    return true;
}

std::string EncodingWhy(const detail::EncodingCheck& enc) {
    if (!enc.declared) return "the file declares no encoding, so it is read as UTF-8";
    return "the file is read as " + enc.encoding;
}

// Ends in one of three pieces of advice, chosen by the encoding the bytes were found to read in.
// For example, a file without a declaration whose bytes read as GB18030 is told to declare GB18030
// or be converted to UTF-8.
std::string EncodingMessage(const detail::EncodingCheck& enc) {
    std::string m = "bytes " + enc.badBytes + " are not valid " + enc.encoding + " (" +
                    EncodingWhy(enc) + "): the library refuses the whole file.";
    if (enc.readsAs == "GB18030")
        return m + " The bytes read as GB18030 (" + detail::Quote(enc.sample) +
               "): declare it with <?xml version=\"1.0\" encoding=\"GB18030\"?>, or convert the "
               "file to UTF-8.";
    if (enc.readsAs == "UTF-8")
        return m + " The bytes read as UTF-8 (" + detail::Quote(enc.sample) +
               "): declare encoding=\"UTF-8\", or remove the encoding from the declaration.";
    // No other encoding was recognised in the bytes, so the advice names none.
    return m + " Convert the file to " + enc.encoding +
           ", or declare the encoding its bytes are in.";
}

// The reader's message that tells why it stopped: the first one with a position, else the first.
const detail::ReaderError* StoppingError(const std::vector<detail::ReaderError>& errors) {
    // The result points into the given list, so it is valid only as long as that list; an empty
    // list gives null, which callers must test for.
    for (const detail::ReaderError& e : errors)
        if (e.line > 0) return &e;
    return errors.empty() ? nullptr : &errors.front();
}

// The reader stopped over the encoding itself: an unknown name, a declaration the bytes belie.
bool IsEncodingRefusal(const detail::ReaderError& e) {
    return e.domain == XML_FROM_I18N || e.code == XML_ERR_INVALID_ENCODING ||
           e.code == XML_ERR_UNSUPPORTED_ENCODING || e.code == XML_ERR_UNKNOWN_ENCODING;
}

// The reader stopped where the bytes went wrong, which the encoding check reports better.
bool IsEncodingError(const detail::ReaderError& e) {
    // Wider than IsEncodingRefusal because undecodable bytes can also surface as an invalid
    // character. CheckFile uses this test only after it has reported the encoding, since an
    // invalid character alone does not prove an encoding fault.
    return IsEncodingRefusal(e) || e.code == XML_ERR_INVALID_CHAR;
}

// Each fault that keeps the library from loading the file ends the check with a return, so that
// its consequences are not reported as further faults. The entries are the directory's names and
// serve only the hint about letter case.
void CheckFile(const detail::FileFormat& format, const std::string& dir,
               const std::vector<std::string>& entries, detail::LoadedFile& loaded,
               detail::Sink& sink) {
    const std::string path = JoinPath(dir, format.fileName);
    // Format and path are filled in before the first return, so they are set for a file that fails
    // as well. The format is kept as a pointer and must outlive loaded.
    loaded.format = &format;
    loaded.path = path;
    const detail::XmlFile file = detail::XmlFile::Read(path);
    if (file.opened() == detail::XmlFile::Opened::Missing) {
        std::string m = std::string(format.fileName) +
                        " is missing: its definition stays unloaded and every lookup of it "
                        "answers 0. Add the file (document element " +
                        format.root + ") to the directory.";
        for (const std::string& name : entries) {
            // The exact name is passed over, because a listed entry may still fail to open as
            // missing, and the advice would then be to rename the file to the name it has.
            if (name != format.fileName && CComString(name).CompareNoCase(format.fileName) == 0) {
                m += " A file '" + name +
                     "' is there, but file names count letter case: rename it to " +
                     format.fileName + ".";
                break;
            }
        }
        sink.Add("file-missing", path, 0, 0, std::move(m));
        return;
    }
    if (file.opened() == detail::XmlFile::Opened::Unreadable) {
        sink.Add("file-unreadable", path, 0, 0,
                 std::string(format.fileName) + " cannot be read (" + file.openReason() +
                     "): the library cannot load it. Make it a regular file that the host's "
                     "user may read.");
        return;
    }

    // Checked on the raw bytes before the document is looked at, because a file with undecodable
    // bytes may yield no document and the reader's own message would say less.
    const detail::EncodingCheck enc = detail::CheckEncoding(file.bytes());
    bool encodingReported = false;
    // An encoding unknown to this check is a fault only if the reader failed as well; when the
    // reader did produce a document, it evidently knew the encoding.
    if (!enc.known && !file.doc()) {
        sink.Add("bad-encoding", path, 1, 0,
                 "the file declares encoding '" + enc.encoding +
                     "', which the reader does not know: the library refuses the whole file. "
                     "Declare UTF-8 or GB18030 and store the bytes in that encoding.");
        encodingReported = true;
    } else if (!enc.valid) {
        sink.Add("bad-encoding", path, enc.line, enc.column, EncodingMessage(enc));
        encodingReported = true;
    } else if (enc.looksUtf8) {
        // Only a warning, since the bytes are valid in the declared encoding too. encodingReported
        // stays false, so a parse failure in the same file is still reported by itself below.
        sink.Add("misdeclared-encoding", path, enc.line, 0,
                 "the file declares " + enc.encoding +
                     ", but its bytes are UTF-8: the reader turns " +
                     detail::Quote(enc.sampleUtf8) + " into " + detail::Quote(enc.sampleDeclared) +
                     ". Declare encoding=\"UTF-8\", or convert the file to " + enc.encoding + ".");
    }

    if (!file.doc()) {
        const detail::ReaderError* e = StoppingError(file.errors());
        if (encodingReported && (!e || IsEncodingError(*e) || e->line >= enc.line)) return;
        // The encoding check found nothing, but the reader stopped over the encoding itself;
        // calling that a syntax error would send the author looking in the wrong place.
        if (e && IsEncodingRefusal(*e)) {
            sink.Add("bad-encoding", path, e->line, e->column,
                     "the reader refuses the file's encoding: " + e->message +
                         ". Declare the encoding its bytes are in, or convert the file to UTF-8.");
            return;
        }
        sink.Add("not-well-formed", path, e ? e->line : 0, e ? e->column : 0,
                 std::string(format.fileName) + " is not well-formed XML: " +
                     (e ? e->message : std::string("the reader gave no reason")) +
                     ". The library refuses the whole file; correct the XML at this place.");
        return;
    }
    const xmlNode* root = xmlDocGetRootElement(file.doc());
    const std::string found = detail::QualifiedName(root);
    if (found != format.root) {
        std::string m = "the document element is <" + found + ">, but " + format.fileName +
                        " must have <" + format.root +
                        ">: the library leaves the definition unloaded. Rename the document "
                        "element to <" +
                        format.root + ">";
        // A root that differs only in case needs just a note. Otherwise the name is sought among
        // the roots of the other files, which reveals two files whose contents were swapped.
        if (CComString(found).CompareNoCase(format.root) == 0) {
            m += " (its name counts letter case)";
        } else {
            for (const detail::FileFormat& other : detail::Files()) {
                if (found == other.root) {
                    m += std::string(", or, if this is the content of ") + other.fileName +
                         ", move it there";
                    break;
                }
            }
        }
        sink.Add("wrong-root", path, detail::LineOf(root), 0, m + ".");
        return;
    }
    // Set only after every check above has passed. CheckLinks skips files without this flag, so a
    // file that failed does not make the links to it look dangling.
    loaded.loaded = true;
    // Must run before CheckLookups, which works on the records this call stores in loaded.
    detail::ReadRecords(root, loaded, sink);
    detail::CheckLookups(loaded, sink);
}

}  // namespace

namespace detail {

void Sink::Add(const std::string& rule, const std::string& file, long line, long column,
               std::string message) {
    m_diagnostics.push_back(
        Diagnostic{file, line, column, SeverityOf(rule), rule, std::move(message)});
}

// An id that is not in the table counts as a warning, so a misspelt id in a call to Sink::Add
// shows up as a finding with the wrong severity rather than as a failure.
Severity SeverityOf(const std::string& rule) {
    for (const RuleEntry& r : RuleTable())
        if (rule == r.id) return r.severity;
    return Severity::Warning;
}

// Starts from Loaded and lowers the state at the first check that fails. The encoding is read only
// when the file opened but gave no document, so a default one will do for a file that did not
// open.
FileProbe Probe(const XmlFile& file, const EncodingCheck& encoding, const std::string& path,
                const std::string& expectedRoot) {
    FileProbe probe;
    probe.state = FileProbe::State::Loaded;
    probe.path = path;
    probe.expectedRoot = expectedRoot;
    if (file.opened() != XmlFile::Opened::Yes) {
        probe.state = file.opened() == XmlFile::Opened::Missing ? FileProbe::State::Missing
                                                                : FileProbe::State::Unreadable;
        probe.reason = file.openReason();
        return probe;
    }
    if (!file.doc()) {
        probe.state = FileProbe::State::NotWellFormed;
        // Bad bytes take precedence over the reader's message, because they explain the failure
        // more exactly. If there is neither, the reason stays empty and the position keeps its
        // default.
        if (!encoding.valid) {
            probe.line = encoding.line;
            probe.column = encoding.column;
            probe.reason = "bytes " + encoding.badBytes + " are not valid " + encoding.encoding;
            if (!encoding.readsAs.empty())
                probe.reason += " (they read as " + encoding.readsAs + ")";
        } else if (const ReaderError* e = StoppingError(file.errors())) {
            probe.line = e->line;
            probe.column = e->column;
            probe.reason = e->message;
        }
        return probe;
    }
    // The root's name is recorded for a matching root as well, so foundRoot is filled in whenever
    // the file is well-formed.
    probe.foundRoot = QualifiedName(xmlDocGetRootElement(file.doc()));
    if (probe.foundRoot != expectedRoot) probe.state = FileProbe::State::WrongRoot;
    return probe;
}

}  // namespace detail

FileProbe ProbeFile(const std::string& path, const std::string& expectedRoot) {
    const detail::XmlFile file = detail::XmlFile::Read(path);
    const detail::EncodingCheck encoding = file.opened() == detail::XmlFile::Opened::Yes
                                               ? detail::CheckEncoding(file.bytes())
                                               : detail::EncodingCheck{};
    return detail::Probe(file, encoding, path, expectedRoot);
}

CheckReport RunChecks(cadxmlcfg::Standard&, const CheckOptions& options) {
    // Until the checker reads through the standard, it reads options.cfgDir itself.
    return RunChecks(options);
}

CheckReport RunChecks(const CheckOptions& options) {
    CheckReport report;
    std::vector<std::string> entries;
    // Without a listing no file is checked: the report comes back with ran false, the error text
    // and no findings, which a caller must tell apart from a run that found nothing.
    if (!ListDirectory(options.cfgDir, entries, report.error)) {
        report.ran = false;
        return report;
    }
    detail::Sink sink;
    // Keyed by the short names that the link tables use to find their files. Files that failed
    // have an entry too, with loaded unset.
    std::map<std::string, detail::LoadedFile> files;
    for (const detail::FileFormat& format : detail::Files())
        CheckFile(format, options.cfgDir, entries, files[format.shortName], sink);
    // Links run between files in either direction, so they can be judged only after the loop has
    // read all of them.
    detail::CheckLinks(files, sink);

    // Ignoring a rule hides its findings but does not stop its check, so the other findings are
    // the same with or without it.
    for (Diagnostic& d : sink.diagnostics())
        if (!options.ignored.count(d.rule)) report.diagnostics.push_back(std::move(d));
    // A stable sort keeps findings at the same place in the order they were made, such as those on
    // a file's own records before those on its links. Findings without a line carry 0 and so come
    // first within their file.
    std::stable_sort(report.diagnostics.begin(), report.diagnostics.end(),
                     [](const Diagnostic& a, const Diagnostic& b) {
                         if (a.file != b.file) return a.file < b.file;
                         if (a.line != b.line) return a.line < b.line;
                         return a.column < b.column;
                     });
    return report;
}

const std::vector<RuleInfo>& Rules() {
    static const std::vector<RuleInfo> rules = [] {
        std::vector<RuleInfo> out;
        // Puts the severity in front of the summary, as in "error: a definition file ...".
        // FormatSarif cuts this prefix off by its length, so the separator must stay a colon and
        // one blank.
        for (const RuleEntry& r : RuleTable())
            out.push_back({r.id, std::string(SeverityName(r.severity)) + ": " + r.summary});
        return out;
    }();
    return rules;
}

const char* SeverityName(Severity severity) {
    // Note leaves the switch and shares the final return, which also gives a value outside the
    // enumeration a name.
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

}  // namespace cadcfg

/*
 * Loads the definition files of a standard and writes their states, their keys and their records
 * as text or JSON. StateOf alone words the outcome of a load, so WordsOfLoad and the status
 * listing agree. LoadDefinition comes before the formatting of records, because its result carries
 * the nested level they are read with. NearMiss helps with a key that was not found by offering a
 * similar one.
 */
#include <cadxmlcfg/tools/Inspect.h>

#include <strings.h>

#include <algorithm>
#include <cstring>

#include "tools/inspect/RecordJson.h"
#include "tools/inspect/RecordText.h"
#include "tools/text/LoadFailureWords.h"

namespace cadxmlcfg::tools {

namespace {

using cadxmlcfg::FileDescription;
using cadxmlcfg::LevelDescription;
using cadxmlcfg::LoadFailure;
using cadxmlcfg::LookupDescription;
using cadxmlcfg::Standard;

std::string Document(const Json& value) { return Serialize(value) + "\n"; }

// Written as a JSON string, so a quote or line break inside a key shows up escaped.
std::string Quoted(const std::string& text) { return Serialize(Json(text), -1); }

// What a load of a definition file came to: the words, and the details JSON gives (line,
// column, reason, the document elements).
struct FileState {
    LoadWords words;
    Json details = Json::object();
};

// A message on one line: libxml2's may hold line breaks (the bytes it could not decode follow).
std::string OneLine(const std::string& message) {
    std::string line;
    for (const char c : message) {
        // A blank is written only after a character that is not one, so runs shrink to one space
        // and leading blanks vanish. The single space that may remain at the end is removed after
        // the loop.
        const bool blank = c == '\n' || c == '\r' || c == '\t' || c == ' ';
        if (!blank)
            line += c;
        else if (!line.empty() && line.back() != ' ')
            line += ' ';
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

// A loaded file, a wrong root and None return early and put no reason in the details; the other
// failures reach the end, where a reason that is not empty is added.
FileState StateOf(const FileDescription& file, const Standard::LoadState& load) {
    FileState state;
    LoadWords& words = state.words;
    const std::string reason = OneLine(load.message);
    if (load.loaded) {
        words.token = words.text = "loaded";
        return state;
    }
    const LoadFailureWords& said = WordsOf(load.failure);
    words.token = said.token;
    words.remedy = said.remedy;
    switch (load.failure) {
        case LoadFailure::Missing:
            words.text = said.state;
            break;
        // Both cases share the text of Unreadable, but token and remedy, set above, remain those
        // of the actual failure.
        case LoadFailure::NotRegularFile:
        case LoadFailure::Unreadable:
            words.text =
                WordsOf(LoadFailure::Unreadable).state + (reason.empty() ? "" : ": " + reason);
            break;
        case LoadFailure::NotWellFormed:
        case LoadFailure::OverLimit: {
            const long line = load.line, column = load.column;
            words.text = WordsOf(LoadFailure::NotWellFormed).state +
                         (" at line " + std::to_string(line)) +
                         (column > 0 ? ", column " + std::to_string(column) : "") +
                         (reason.empty() ? "" : ": " + reason);
            state.details["line"] = line;
            state.details["column"] = column;
            break;
        }
        // When no root was found, the text names just the expected one, while foundRoot is still
        // given as an empty string.
        case LoadFailure::WrongRoot: {
            const std::string& found = load.root;
            words.text = said.state + (found.empty() ? "" : " <" + found + ">") + ", expected <" +
                         file.root + ">";
            words.remedy = said.remedy + (" <" + std::string(file.root) + ">.");
            state.details["foundRoot"] = found;
            state.details["expectedRoot"] = file.root;
            return state;
        }
        case LoadFailure::None:
            words.text = said.state;
            return state;
    }
    if (!reason.empty()) state.details["reason"] = reason;
    return state;
}

}  // namespace

LoadWords WordsOfLoad(const FileDescription& file, const Standard::LoadState& load) {
    return StateOf(file, load).words;
}

// Cuts the file name and the separator before it from the path of the first definition.
// "/std/a.xml" has 10 characters and "a.xml" 5, so the first 4, "/std", remain. It relies on the
// path ending in that name; a path no longer than the name gives the current directory.
std::string StandardDirectory(const Standard& standard) {
    const FileDescription& first = *cadxmlcfg::Descriptions().front();
    const std::string path = standard.PathOf(first).str();
    const std::size_t name = std::strlen(first.fileName);
    return path.size() > name ? path.substr(0, path.size() - name - 1) : ".";
}

std::vector<FileStatus> Status(Standard& standard) {
    std::vector<FileStatus> files;
    for (const FileDescription* file : cadxmlcfg::Descriptions()) {
        FileStatus status;
        status.file = file;
        status.load = standard.Load(*file);
        status.path = standard.PathOf(*file).str();
        // The count is asked for only after a load that succeeded; a file that failed reports 0
        // records.
        status.records = status.load.loaded ? standard.RecordCount(*file) : 0;
        files.push_back(std::move(status));
    }
    return files;
}

std::string FormatStatus(const std::vector<FileStatus>& files, Output output) {
    if (output == Output::Text) {
        // The widths are measured over all the rows before the first is written, so that the
        // columns line up. The state is not padded, as only the record count follows it.
        std::size_t fileWidth = 0, pathWidth = 0;
        for (const FileStatus& f : files) {
            fileWidth = std::max(fileWidth, std::string(f.file->fileName).size());
            pathWidth = std::max(pathWidth, f.path.size());
        }
        const auto pad = [](std::string s, std::size_t width) {
            s.resize(std::max(width, s.size()), ' ');
            return s;
        };
        std::string text;
        for (const FileStatus& f : files)
            text += pad(f.file->fileName, fileWidth) + "  " + pad(f.path, pathWidth) + "  " +
                    StateOf(*f.file, f.load).words.text + " (" + std::to_string(f.records) +
                    (f.records == 1 ? " record)\n" : " records)\n");
        return text;
    }
    Json all = Json::array();
    for (const FileStatus& f : files) {
        const FileState state = StateOf(*f.file, f.load);
        Json row = Json::object({{"definition", f.file->name},
                                 {"class", f.file->className},
                                 {"file", f.file->fileName},
                                 {"path", f.path},
                                 {"state", state.words.token}});
        // The details become keys of the row itself, so line, reason or expectedRoot appear only
        // for the failures that have them.
        for (const auto& [key, value] : state.details.items()) row[key] = value;
        row["records"] = f.records;
        all.push_back(std::move(row));
    }
    return Document(all);
}

LoadedDefinition LoadDefinition(Standard& standard, const FileDescription& file) {
    // The switch on the root is learned while the file is being read, hence a listener. If Root is
    // not called, switched stays false and the default level below holds.
    struct Layout : cadxmlcfg::ReadListener {
        bool switched = false;
        void Root(const std::string&, bool switchOn, long) override { switched = switchOn; }
    } layout;
    LoadedDefinition loaded;
    loaded.file = &file;
    loaded.state = standard.Load(file, &layout);
    const LevelDescription& record = *file.record;
    // The plain nested level has precedence, and the switched one stands in when there is no
    // other. Only a root with its switch on, in a file whose switch concerns the layout, turns
    // this round where both exist.
    loaded.nested = record.nested ? record.nested : record.nestedWhenSwitched;
    if (layout.switched && file.switchKind == FileDescription::Switch::Layout &&
        record.nestedWhenSwitched)
        loaded.nested = record.nestedWhenSwitched;
    return loaded;
}

// A file without a listing and a listing that fails both give an empty list, which the caller
// can't tell from a file without keys.
std::vector<std::string> ListKeys(Standard& standard, const FileDescription& file) {
    std::vector<std::string> out;
    const LookupDescription* listing = ListingOf(file);
    _StringVectorImpl<CComString> ids;
    if (listing && standard.List(file, *listing, CComString(), ids))
        for (const CComString& id : ids) out.push_back(id.str());
    return out;
}

// With no keys, the text is empty while JSON still gives an empty array.
std::string FormatKeys(const std::vector<std::string>& keys, Output output) {
    if (output == Output::Json) return Document(Json(keys));
    std::string text;
    for (const std::string& key : keys) text += key + "\n";
    return text;
}

// Expects a key that was not found, as an equal id would pass the first test when case counts. The
// first similar id wins, and the answer starts with a space so that it can follow a sentence;
// without one it is empty.
std::string NearMiss(const LookupDescription& lookup, const std::string& key,
                     const std::vector<std::string>& ids) {
    const auto trim = [](const std::string& s) {
        const auto b = s.find_first_not_of(" \t\r\n");
        if (b == std::string::npos) return std::string();
        return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
    };
    const bool ignoresCase = lookup.compare == cadxmlcfg::Compare::IgnoreCase;
    for (const std::string& id : ids) {
        // Where the lookup ignores case, a difference in case can't be why the key was missed, so
        // this hint is kept for lookups that heed it.
        if (!ignoresCase && ::strcasecmp(id.c_str(), key.c_str()) == 0)
            return " Did you mean " + Quoted(id) + "?";
        // "ABC" and "ABC " are equal once trimmed, so the blank is named as the cause. A key of
        // blanks alone is left out, or it would match any other id made of blanks.
        if (id != key && trim(id) == trim(key) && !trim(key).empty())
            return " Did you mean " + Quoted(id) + "? Blanks at either end count.";
    }
    return "";
}

// The record must come from the definition's own file, because the untyped pointer is read by that
// file's description.
std::string FormatRecord(const LoadedDefinition& definition, const void* record, Output output) {
    const Json json = RecordJson(*definition.file->record, record, definition.nested);
    return output == Output::Text ? ToText(json) : Document(json);
}

// All records share the one nested level settled by LoadDefinition; a count of 0 gives an empty
// array.
std::string FormatRecords(Standard& standard, const LoadedDefinition& definition, Output output) {
    const FileDescription& file = *definition.file;
    Json records = Json::array();
    const std::size_t count = standard.RecordCount(file);
    for (std::size_t i = 0; i < count; ++i)
        records.push_back(RecordJson(*file.record, standard.RecordAt(file, i), definition.nested));
    return output == Output::Text ? ToText(records) : Document(records);
}

}  // namespace cadxmlcfg::tools

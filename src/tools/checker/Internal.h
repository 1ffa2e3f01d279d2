#pragma once

// The checker's parts: what a load of each file heard, the records it gave, and the rules that
// judge them.

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <cadxmlcfg/core/Description.h>
#include <cadxmlcfg/core/ReadListener.h>
#include <cadxmlcfg/facade/Standard.h>

#include <cadxmlcfg/tools/Checker.h>
#include <cadxmlcfg/tools/Words.h>

namespace cadxmlcfg::tools {
namespace detail {

/// Collects diagnostics, each with the severity of its rule.
class Sink {
  public:
    void Add(const std::string& rule, const std::string& file, long line, long column,
             std::string message, std::vector<Location> related = {},
             std::shared_ptr<const Fix> fix = {});
    std::vector<Diagnostic>& diagnostics() { return m_diagnostics; }

  private:
    std::vector<Diagnostic> m_diagnostics;
};

/// The severity a rule's findings carry.
Severity SeverityOf(const std::string& rule);

/// A text in single quotes, with line breaks and tabs made visible, cut when long.
std::string Quote(const std::string& text);
/// "A, B and C".
std::string Joined(const std::vector<std::string>& items);
/// ASCII letter case ignored, as the reader compares attribute names.
bool SameNoCase(const std::string& a, const std::string& b);
/// Edit distance with adjacent transpositions, ASCII letter case ignored.
std::size_t Distance(const std::string& x, const std::string& y);
/// A name close enough to a key (or a word) to be taken for a misspelling of it.
bool Close(const std::string& name, const std::string& key);

/// One field of a record, as the load heard it.
struct HeardKey {
    bool present = false;
    std::string text;
    long line = 0;
    cadxmlcfg::Form form = cadxmlcfg::Form::ChildElement;  ///< as it was read
};

/// The mend that writes to in place of the heard key's value; null when the key was not heard.
std::shared_ptr<const Fix> ValueFix(const HeardKey& key, const char* name, std::string to);

/// What the reader passed over in a record element.
struct Passed {
    enum class What {
        OtherForm,  ///< field's key written in the other form (form: the one found)
        Unnamed,    ///< an attribute or child element (form) that names no key
        Repeated,   ///< a second child element of field's key, or its attribute in other case
    } what;
    const cadxmlcfg::FieldDescription* field;  ///< OtherForm, Repeated
    cadxmlcfg::Form form;
    std::string name;  ///< Unnamed
    long line;
};

/// One record element, as the load heard it.
struct HeardRecord {
    const cadxmlcfg::LevelDescription* level;
    long line;
    std::string element;         ///< the element's name, as written
    std::vector<HeardKey> keys;  ///< one per field of the level
    std::vector<Passed> passed;  ///< in document order
    std::vector<HeardRecord> nested;

    const HeardKey& Key(const cadxmlcfg::FieldDescription& field) const;
};

/// An attribute of the document element, as written.
struct HeardAttribute {
    std::string name;
    std::string value;
};

/// What a load of one file heard: the document element and every record, in document order.
struct HeardFile {
    bool root = false;
    std::string rootName;
    bool switchOn = false;
    long rootLine = 0;
    std::vector<HeardAttribute> rootAttributes;
    std::vector<HeardRecord> records;
};

/// A listener that keeps what the load hears.
class Hearing : public cadxmlcfg::ReadListener {
  public:
    explicit Hearing(HeardFile& heard) : m_heard(heard) {}

    void Root(const std::string& name, bool switchOn, long line) override;
    void RootAttribute(const std::string& name, const CComString& value, long line,
                       long column) override;
    void Record(const cadxmlcfg::LevelDescription& level, std::size_t index, bool nested,
                long line) override;
    void RecordElement(const cadxmlcfg::LevelDescription& level, const std::string& name, long line,
                       long column) override;
    void Key(const cadxmlcfg::LevelDescription& level, const cadxmlcfg::FieldDescription& field,
             cadxmlcfg::Form form, const CComString& text, long line, long column) override;
    void Repeated(const cadxmlcfg::LevelDescription& level,
                  const cadxmlcfg::FieldDescription& field, long line, long column) override;
    void Unnamed(const cadxmlcfg::LevelDescription& level, cadxmlcfg::Form form,
                 const std::string& name, long line, long column) override;
    void OtherForm(const cadxmlcfg::LevelDescription& level,
                   const cadxmlcfg::FieldDescription& field, cadxmlcfg::Form found, long line,
                   long column) override;

  private:
    HeardRecord* Open(const cadxmlcfg::LevelDescription& level);

    HeardFile& m_heard;
};

/// A record of a loaded definition, read through its level's accessors, with the lines its load
/// heard (0 when the load was not heard).
struct Record {
    const cadxmlcfg::LevelDescription* level;
    const void* data;
    const HeardRecord* heard;
    std::vector<Record> nested;

    long Line() const { return heard ? heard->line : 0; }
    /// The text of a Text field; empty for other fields.
    std::string Text(const char* field) const;
    /// The line of the field's key, else the record's.
    long LineOf(const char* field) const;
    /// The key the field is read from, as the file writes it (the field's name when unknown).
    const char* KeyOf(const char* field) const;
    /// The mend that writes to in place of the field's value; null when its key was not heard.
    std::shared_ptr<const Fix> ValueFix(const char* field, std::string to) const;
};

/// One definition file as the checker found it.
struct CheckedFile {
    const cadxmlcfg::FileDescription* file = nullptr;
    std::string path;  ///< as findings name it
    cadxmlcfg::Standard::LoadState state;
    bool loaded = false;
    HeardFile heard;
    std::vector<Record> records;  ///< when loaded
};

/// How a message names a record: by its identifier, unless that is the field the message is
/// about ("the layer"), else by its line.
std::string Label(const cadxmlcfg::FileDescription& file, const Record& r, const char* about = "");

/// Whether the field names its record; whether a lookup or a link compares its text with keys.
bool IsIdentifier(const cadxmlcfg::FileDescription& file, bool nested, const char* field);
bool IsCompared(const cadxmlcfg::FileDescription& file, bool nested, const char* field);

/// Why a definition did not load, as a clause: "it is missing", "it is not well-formed XML
/// (line 4)".
std::string WhyNotLoaded(const CheckedFile& file);

/// Loads one definition of standard, from bytes in place of its file when given, hearing it, and
/// judges what lies within the file: whether it loaded, its encoding, its keys, lookups and
/// values. dir names the file in the findings; entries are the directory's names.
void CheckFile(cadxmlcfg::Standard& standard, const cadxmlcfg::FileDescription& file,
               const std::string& dir, const std::vector<std::string>& entries,
               const std::string_view* bytes, CheckedFile& checked, Sink& sink);
/// The names in a directory; false, with the reason in error, when it cannot be read.
bool ListEntries(const std::string& dir, std::vector<std::string>& entries, std::string& error);
/// The report of the files' own findings and those between the files, judged now: without the
/// ignored rules, failed as the options say, in file and line order.
CheckReport Assemble(const std::vector<CheckedFile>& files, std::vector<Diagnostic> found,
                     const CheckOptions& options);
/// Findings in the order of a report: by file path, line, column and rule, those alike as
/// they came.
void SortFindings(std::vector<Diagnostic>& found);

/// What the reader misread in each record of a loaded file: keys in the wrong form or the other
/// layout, unknown keys, conversions, blanks, repeats, missing identifiers, and the file-wide
/// switch as written in the document element.
void CheckKeys(const CheckedFile& file, Sink& sink);
/// Records that a find-one lookup never reaches and keys that a listing merges, in one file.
void CheckLookups(const CheckedFile& file, Sink& sink);
/// What the descriptions say the values of the file's fields mean: values outside a field's
/// vocabulary or range, and the rules that fields of one record obey together.
void CheckValues(const CheckedFile& file, Sink& sink);
/// Every link of the descriptions between the files: what names nothing, judged as the link
/// compares; what disagrees with the record it finds; and the links not checked because a file
/// they need did not load.
void CheckLinks(const std::vector<CheckedFile>& files, Sink& sink);

/// A link that was not checked because a file it needs did not load: which file, and how the
/// finding on that file names the link.
struct UncheckedLink {
    const char* missing = nullptr;
    std::string item;
};
/// The links of CheckLinks judged one at a time, each target's index made once for all of them:
/// for a check that judges again only the links a changed file touches.
class LinkJudge {
  public:
    /// The files stay as they are while the judge lives.
    explicit LinkJudge(const std::vector<CheckedFile>& files);
    ~LinkJudge();
    LinkJudge(const LinkJudge&) = delete;
    LinkJudge& operator=(const LinkJudge&) = delete;

    /// One link of from, as CheckLinks judges it: its findings in found; the note's missing is
    /// set when a file it needs did not load (and nothing was judged).
    UncheckedLink Judge(const CheckedFile& from, const cadxmlcfg::LinkDescription& link,
                        std::vector<Diagnostic>& found);

  private:
    struct Checker;
    std::unique_ptr<Checker> m_checker;
};
/// The unchecked-links findings of the notes (in the order of the links), one a file.
void ReportUnchecked(const std::vector<CheckedFile>& files, const std::vector<UncheckedLink>& notes,
                     Sink& sink);
/// Names the export writes twice: GIS layers with one LayerName and fields of one GIS attribute
/// set with one AttrCode, letter case ignored.
void CheckGisNames(const std::vector<CheckedFile>& files, Sink& sink);
/// The same for one file (the names of one file only ever meet each other).
void CheckGisNames(const CheckedFile& file, Sink& sink);
/// Whether records repeating this field are an error of CheckGisNames rather than records a
/// lookup never reaches.
bool RepeatIsError(const cadxmlcfg::FileDescription& file, bool nested, const char* field);

}  // namespace detail
}  // namespace cadxmlcfg::tools

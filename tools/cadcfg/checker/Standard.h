#pragma once

#include <map>
#include <string>
#include <vector>

#include "Checker.h"
#include "Encoding.h"
#include "Probe.h"
#include "XmlFile.h"

struct _xmlNode;

namespace cadcfg {
namespace detail {

/// Where the reader of a definition takes a key from.
enum class Form {
    Attribute,     // an attribute of the element, its name compared ignoring letter case
    ChildElement,  // the text of the first child element of that name, letter case counting
    PerSwitch,     // an attribute when the document element's "IsAttr" reads as true, else a child
};
/// How the reader converts the text of a key.
enum class Conv { Text, Integer, Double, Bool, List };
/// What the key is to the lookups: an identifier of its record, another text that is compared
/// with keys (a lookup key or a link), or a plain value.
enum class Role { Value, Id, Ref };

struct KeyFormat {
    const char* key;
    const char* field;
    Form form;
    Conv conv;
    Role role;
    const char* fallback;  // the text the reader uses when the key is missing
};

struct LevelFormat {
    const char* noun;
    std::vector<KeyFormat> keys;
    /// The nested records: none, every element child, or the element children of a container.
    enum class Items { None, Children, Container } items = Items::None;
    const char* container = nullptr;
    const LevelFormat* item = nullptr;
    /// For the two layouts of "CADEntAttrSet.xml": the name of this layout and the other one.
    const char* layout = nullptr;
    const LevelFormat* otherLayout = nullptr;
};

/// One of the eleven definition files.
struct FileFormat {
    const char* shortName;
    const char* fileName;
    const char* root;
    /// The file-wide "IsAttr" switch: none, the key form of "CADLayerSet.xml", or the layout of
    /// "CADEntAttrSet.xml" (record then selects recordWhenSwitched).
    enum class Switch { None, Form, Layout } switchKind = Switch::None;
    const LevelFormat* record;
    const LevelFormat* recordWhenSwitched = nullptr;
};

/// The eleven files in the order of the library's file table.
const std::vector<FileFormat>& Files();
const FileFormat* FindFile(const std::string& shortName);

/// One key as read from one element.
struct Value {
    std::string text;
    long line = 0;
    bool present = false;
};

/// One record as the library builds it, with the lines it came from.
struct Record {
    long line = 0;
    std::map<std::string, Value> fields;
    std::vector<Record> items;

    const Value& operator[](const std::string& field) const;
};

/// A definition file as the checker read it.
struct LoadedFile {
    const FileFormat* format = nullptr;
    std::string path;
    bool loaded = false;
    std::vector<Record> records;
};

/// Collects diagnostics, each with the severity of its rule.
class Sink {
  public:
    void Add(const std::string& rule, const std::string& file, long line, long column,
             std::string message);
    std::vector<Diagnostic>& diagnostics() { return m_diagnostics; }

  private:
    std::vector<Diagnostic> m_diagnostics;
};

/// The severity a rule's findings carry.
Severity SeverityOf(const std::string& rule);

/// How the library would find a file that was read and whose encoding was checked.
FileProbe Probe(const XmlFile& file, const EncodingCheck& encoding, const std::string& path,
                const std::string& expectedRoot);

/// Reads the records below the document element and reports what the reader would
/// misread in each element: keys in the wrong form, unknown keys, conversions, blanks.
void ReadRecords(const _xmlNode* root, LoadedFile& file, Sink& sink);
/// Records that a lookup never reaches and identifiers that a listing merges, in one file.
void CheckLookups(const LoadedFile& file, Sink& sink);
/// Links between files that point at nothing, judged as the library's joins compare.
void CheckLinks(const std::map<std::string, LoadedFile>& files, Sink& sink);

/// A text in single quotes, with line breaks and tabs made visible.
std::string Quote(const std::string& text);

}  // namespace detail
}  // namespace cadcfg

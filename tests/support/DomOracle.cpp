/*
 * Reads a definition file a second way, through a parsed XML document, and compares the result
 * with what the library loaded. Read turns each element under the root into an untyped record,
 * made and filled through the functions of the file's description. Compare first settles whether
 * both sides agree on loading, and only then walks the records, depth first, up to the first
 * mismatch. Both sides reach that walk as a count and an accessor, so one routine serves either
 * holder.
 */
#include "support/DomOracle.h"

#include <cstdio>

namespace dom_oracle {

using cadxmlcfg::Conversion;
using cadxmlcfg::FieldDescription;
using cadxmlcfg::FieldValue;
using cadxmlcfg::FileDescription;
using cadxmlcfg::Form;
using cadxmlcfg::LevelDescription;
using cadxmlcfg::LoadFailure;

// Only a BySwitch field depends on the switch; a field with a fixed form keeps it either way.
Form FormOf(const FieldDescription& field, bool switchOn) {
    if (field.form != Form::BySwitch) return field.form;
    return switchOn ? Form::Attribute : Form::ChildElement;
}

const LevelDescription* NestedLevel(const FileDescription& file, const LevelDescription& level,
                                    bool switchOn) {
    if (level.nesting == LevelDescription::Nesting::None) return nullptr;
    // A switch of another kind leaves the nested level alone and acts only through FormOf.
    if (switchOn && file.switchKind == FileDescription::Switch::Layout)
        return level.nestedWhenSwitched;
    return level.nested;
}

namespace {

// The element children of parent, in document order; the other nodes are no records.
std::vector<CXMLElementPtr> Elements(const CXMLElementPtr& parent) {
    std::vector<CXMLElementPtr> elements;
    const CXMLNodeListPtr children = CXMLUtil::_GetChildNodes(parent);
    const long count = CXMLUtil::_GetNodeListCount(children);
    for (long i = 0; i < count; ++i) {
        CXMLElementPtr node = CXMLUtil::_GetNodeListItem(children, i);
        // 1 is the DOM code of an element node, so whitespace text and comments between records do
        // not shift the record positions.
        if (CXMLUtil::GetNodeType(node) == 1) elements.push_back(std::move(node));
    }
    return elements;
}

// The text of a key in the element, or the field's default when the element lacks it.
CComString KeyText(const CXMLElementPtr& element, const FieldDescription& field, bool switchOn) {
    const CComString def(field.defaultText);
    if (FormOf(field, switchOn) == Form::Attribute)
        return CXMLUtil::GetAttrAsStringNoCase(element, field.key, def);
    const CXMLElementPtr child = CXMLUtil::FindNode(element, field.key, nullptr, 1, 0);
    // The default stands in for a missing child only; a child that is present supplies its own
    // text, even an empty one.
    return child ? CXMLUtil::GetText(child) : def;
}

// Fills record, which must be of the type level describes, and recurses with the same switch into
// records that nestedAppend adds to it.
void ReadRecord(const FileDescription& file, const LevelDescription& level, bool switchOn,
                const CXMLElementPtr& element, void* record) {
    for (const FieldDescription& f : level.fields) f.assign(record, KeyText(element, f, switchOn));
    const LevelDescription* nested = NestedLevel(file, level, switchOn);
    if (!nested) return;
    // Elements does not look at names, so without a container each child element of the record
    // becomes a nested record.
    const CXMLElementPtr parent = level.nesting == LevelDescription::Nesting::Container
                                      ? CXMLUtil::FindNode(element, level.container, nullptr, 0, 0)
                                      : element;
    // Each nested record is read whole before the next is appended, which may move it.
    for (const CXMLElementPtr& child : Elements(parent))
        ReadRecord(file, *nested, switchOn, child, level.nestedAppend(record));
}

// A text as a message shows it: quoted, with control bytes escaped.
std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (const char c : text) {
        // Where char is signed, a byte such as 0xC3 is negative and would pass the test for
        // control bytes; as unsigned it is copied unchanged.
        const unsigned char u = static_cast<unsigned char>(c);
        // Quote and backslash are escaped too, so the closing quote stays unambiguous: a quote
        // becomes \x27, a tab \x09.
        if (u < 0x20 || u == 0x7F || c == '\'' || c == '\\') {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", u);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "'";
}

// Two values of a field; lists piece by piece, since "|" may be inside a piece.
bool SameValue(const FieldValue& a, const FieldValue& b) {
    // Testing both list pointers keeps the dereferences valid; without two lists the spelled texts
    // decide.
    if (a.conversion == Conversion::BarList && a.list && b.list) return *a.list == *b.list;
    return a.Spelled() == b.Spelled();
}

// Quotes each piece of a list on its own, so the single piece a|b shows as ['a|b'] and two pieces
// as ['a','b'].
std::string Spelled(const FieldValue& v) {
    if (v.conversion != Conversion::BarList || !v.list) return Quoted(v.Spelled());
    std::string out = "[";
    for (std::size_t i = 0; i < v.list->size(); ++i)
        out += (i ? "," : "") + Quoted((*v.list)[i].str());
    return out + "]";
}

// Both pointers must be records of level's type. Own fields come before nested records, and where
// grows at each depth, so the message names the full path to the mismatch.
std::string RecordDifference(const FileDescription& file, const LevelDescription& level,
                             bool switchOn, const void* library, const void* oracle,
                             const std::string& where) {
    for (const FieldDescription& f : level.fields) {
        const FieldValue a = f.value(library), b = f.value(oracle);
        if (SameValue(a, b)) continue;
        return where + ", field " + f.name + " (key " + f.key + "): the library read " +
               Spelled(a) + ", the document reading " + Spelled(b);
    }
    const LevelDescription* nested = NestedLevel(file, level, switchOn);
    if (!nested) return std::string();
    // Equal counts are settled first, so index j below is valid on both sides.
    const std::size_t a = level.nestedCount(library), b = level.nestedCount(oracle);
    if (a != b)
        return where + ": the library read " + std::to_string(a) + " nested " + nested->noun +
               " records, the document reading " + std::to_string(b);
    for (std::size_t j = 0; j < a; ++j) {
        std::string d = RecordDifference(
            file, *nested, switchOn, level.nestedAt(library, j), level.nestedAt(oracle, j),
            where + ", nested " + nested->noun + " " + std::to_string(j));
        if (!d.empty()) return d;
    }
    return std::string();
}

const char* FailureName(LoadFailure f) {
    switch (f) {
        case LoadFailure::None:
            return "none";
        case LoadFailure::Missing:
            return "missing";
        case LoadFailure::NotRegularFile:
            return "not a regular file";
        case LoadFailure::Unreadable:
            return "unreadable";
        case LoadFailure::NotWellFormed:
            return "not well-formed";
        case LoadFailure::WrongRoot:
            return "wrong document element";
        case LoadFailure::OverLimit:
            return "over a limit";
    }
    // Reached only by a value outside the cases above; with no default label, a compiler can warn
    // about an enumerator that lacks a case.
    return "?";
}

}  // namespace

Reading Read(const FileDescription& file, const CComString& path) {
    return Read(file, CXMLUtil::LoadXMLDoc(path, ""));
}

Reading Read(const FileDescription& file, const CXMLDocPtr& doc) {
    Reading reading;
    reading.parsed = doc != nullptr;
    // Leaving here with parsed true and loaded false means the root is another element; Compare
    // relies on that pair.
    if (!doc || !CXMLUtil::IsTagName(doc, file.root)) return reading;
    const CXMLElementPtr root = CXMLUtil::GetRootNode(doc);
    // Must be known before any record is read, since it decides where keys are looked up and which
    // nested level applies.
    reading.switchOn = CXMLUtil::GetAttrAsStringNoCase(root, "IsAttr", "false").GetBool();
    const LevelDescription& level = *file.record;
    for (const CXMLElementPtr& element : Elements(root)) {
        // A void pointer carries no destructor, so the description's destroy goes along as
        // deleter; owning the record before it is filled also frees it if reading throws.
        std::shared_ptr<void> record(level.create(), level.destroy);
        ReadRecord(file, level, reading.switchOn, element, record.get());
        reading.m_records.push_back(std::move(record));
    }
    reading.loaded = true;
    return reading;
}

Records RecordsOf(const Reading& reading) {
    // The accessor holds a reference, so the Reading must outlive the returned Records.
    return {reading.size(), [&reading](std::size_t i) { return reading.at(i); }};
}

Records RecordsOf(cadxmlcfg::Standard& standard, const FileDescription& file) {
    // Both standard and file are captured by reference and must outlive the result.
    return {standard.RecordCount(file),
            [&standard, &file](std::size_t i) { return standard.RecordAt(file, i); }};
}

std::string FirstDifference(const FileDescription& file, bool switchOn, const Records& library,
                            const Records& oracle) {
    const std::string name = file.fileName;
    // Different counts end the comparison, so an extra record is reported as a count, not as a
    // field mismatch.
    if (library.count != oracle.count)
        return name + ": the library read " + std::to_string(library.count) + " " +
               file.record->noun + " records, the document reading " + std::to_string(oracle.count);
    for (std::size_t i = 0; i < library.count; ++i) {
        std::string d = RecordDifference(file, *file.record, switchOn, library.at(i), oracle.at(i),
                                         name + ", " + file.record->noun + " " + std::to_string(i));
        if (!d.empty()) return d;
    }
    return std::string();
}

Comparison Compare(cadxmlcfg::Standard& standard, const FileDescription& file) {
    return Compare(standard, file, CXMLUtil::LoadXMLDoc(standard.PathOf(file), ""));
}

Comparison Compare(cadxmlcfg::Standard& standard, const FileDescription& file,
                   const CXMLDocPtr& doc) {
    Comparison c;
    // Loading comes first because RecordsOf later takes its count and records from this standard.
    const cadxmlcfg::Standard::LoadState state = standard.Load(file);
    c.oracle = Read(file, doc);
    const std::string name = file.fileName;
    const std::string refused = std::string(" (refused: ") + FailureName(state.failure) + ", " +
                                Quoted(state.message) + ")";
    if (state.loaded != c.oracle.loaded) {
        c.difference =
            name + (state.loaded
                        ? ": the library loaded it, the document reading did not"
                        : ": the document reading loaded it, the library did not" + refused);
        // A document that was parsed but not loaded can only have failed the root name test.
        if (state.loaded && c.oracle.parsed) c.difference += " (another document element)";
        return c;
    }
    if (!state.loaded) {
        // Neither side loaded. Without a parsed document any library failure counts as agreement;
        // with one, only WrongRoot does.
        if (c.oracle.parsed && state.failure != LoadFailure::WrongRoot)
            c.difference = name +
                           ": the document reading built a document of another element, the "
                           "library did not say so" +
                           refused;
        return c;
    }
    // A successful load must carry no failure, and this is checked before any record is compared.
    if (state.failure != LoadFailure::None) {
        c.difference = name + ": loaded, yet the library names a failure" + refused;
        return c;
    }
    // The switch found in the document selects the nested level for both sides, so they are walked
    // by the same description.
    c.difference =
        FirstDifference(file, c.oracle.switchOn, RecordsOf(standard, file), RecordsOf(c.oracle));
    return c;
}

}  // namespace dom_oracle

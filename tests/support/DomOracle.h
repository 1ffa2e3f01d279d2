#pragma once

// The document reading the definitions once had, kept as an oracle for the streaming reader:
// the whole file is parsed into a document with CXMLUtil, and each record is read from its
// element as the file's description says, key by key:
//
//   - an attribute key: the first attribute of that name, ASCII letter case ignored
//     (CXMLUtil::GetAttrAsStringNoCase);
//   - a child-element key: the whole text of the first child element of exactly that name, as it
//     stands, with entity references and CDATA (CXMLUtil::FindNode, CXMLUtil::GetText);
//   - an absent key: the field's default text; every field is assigned its text, converted;
//   - the records: every element child of the document element; nested records: every element
//     child of the record element, or of its first child element named the level's container;
//   - the file loads when the document was built and its element is the file's
//     (CXMLUtil::IsTagName); the "IsAttr" switch is that element's attribute, "false" when absent.
//
// Compare then holds what the library loaded against it, field by field through the
// descriptions, and says the first difference in words. Only the public interface is used, so
// the fuzz targets build this file too.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <cadxmlcfg/core/Description.h>
#include <cadxmlcfg/facade/Standard.h>
#include <cadxmlcfg/foundation/XMLUtil.h>

namespace dom_oracle {

/// Where a key of the field is read from, in a file whose switch is as given.
cadxmlcfg::Form FormOf(const cadxmlcfg::FieldDescription& field, bool switchOn);

/// The level the nested records of level are read as, in a file whose switch is as given;
/// nullptr for a level without nested records.
const cadxmlcfg::LevelDescription* NestedLevel(const cadxmlcfg::FileDescription& file,
                                               const cadxmlcfg::LevelDescription& level,
                                               bool switchOn);

/// What the document reading made of one file.
class Reading {
  public:
    /// A document was built: the file is well-formed and within the reader's limits.
    bool parsed = false;
    /// Its document element is the file's: the definition loads.
    bool loaded = false;
    /// The document element's "IsAttr" switch.
    bool switchOn = false;

    /// The records, of the type of the file's record level, in file order.
    std::size_t size() const { return m_records.size(); }
    const void* at(std::size_t i) const { return m_records[i].get(); }

  private:
    friend Reading Read(const cadxmlcfg::FileDescription& file, const CXMLDocPtr& doc);
    std::vector<std::shared_ptr<void>> m_records;
};

/// Reads the file at path as the definition of file, the document way.
Reading Read(const cadxmlcfg::FileDescription& file, const CComString& path);
/// The same, from a document already parsed from the file (null: it was refused), for callers
/// that read one file as several definitions.
Reading Read(const cadxmlcfg::FileDescription& file, const CXMLDocPtr& doc);

/// The records of one definition, however held: count, and the record at i.
struct Records {
    std::size_t count;
    std::function<const void*(std::size_t)> at;
};
Records RecordsOf(const Reading& reading);
Records RecordsOf(cadxmlcfg::Standard& standard, const cadxmlcfg::FileDescription& file);

/// The first difference between two lists of records of the file (the library's first, then
/// the oracle's), in words: the file, the record, the nested record, the field and both values.
/// Empty when they agree.
std::string FirstDifference(const cadxmlcfg::FileDescription& file, bool switchOn,
                            const Records& library, const Records& oracle);

/// How the library's load of a definition compares with the document reading of its file.
struct Comparison {
    std::string difference;  ///< the first difference in words; empty when none
    Reading oracle;          ///< what the document reading made of the file
};

/// Loads the definition of file through standard (from standard.PathOf(file)) and reads the
/// same file the document way. They agree when both load the same records, or neither loads and,
/// when the document reading built a document of another element, the library refused the file
/// for its document element. (The other way round is no difference: the stream stops at a wrong
/// document element, where the document reading may still find the rest not well-formed.)
Comparison Compare(cadxmlcfg::Standard& standard, const cadxmlcfg::FileDescription& file);
/// The same, with the document already parsed from standard.PathOf(file).
Comparison Compare(cadxmlcfg::Standard& standard, const cadxmlcfg::FileDescription& file,
                   const CXMLDocPtr& doc);

}  // namespace dom_oracle

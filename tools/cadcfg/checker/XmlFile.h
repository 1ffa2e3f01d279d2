#pragma once

#include <libxml/tree.h>

#include <string>
#include <vector>

#include <cadxmlcfg/foundation/XMLUtil.h>

namespace cadcfg {
namespace detail {

/// One message of the XML reader.
using ReaderError = CXMLReadError;

/// A definition file opened and parsed by the library's own reader (regular files only, no
/// network, no external entities or DTDs, the same limits), with the reader's messages kept
/// instead of printed and the file's bytes kept for the encoding check.
class XmlFile {
  public:
    enum class Opened { Yes, Missing, Unreadable };

    static XmlFile Read(const std::string& path);

    Opened opened() const { return m_opened; }
    /// Why the file could not be opened, in the system's words.
    const std::string& openReason() const { return m_openReason; }
    const std::string& bytes() const { return m_bytes; }
    /// The document, or null when the file is not well-formed.
    xmlDocPtr doc() const { return m_root ? m_root->doc : nullptr; }
    /// Every message of the reader in the order raised; the first one is why it stopped.
    const std::vector<ReaderError>& errors() const { return m_errors; }

  private:
    Opened m_opened = Opened::Missing;
    std::string m_openReason;
    std::string m_bytes;
    CXMLElementPtr m_root;
    std::vector<ReaderError> m_errors;
};

/// The element's name with its prefix, if any, as the library compares names.
std::string QualifiedName(const xmlNode* node);
/// The text of an element (of it and its descendants) or the value of an attribute, exactly as
/// the library reads a key.
std::string TextOf(const xmlNode* elementOrAttribute);
/// The line where the node starts, from 1; 0 when unknown.
long LineOf(const xmlNode* node);
/// The element children of the node, in document order.
std::vector<const xmlNode*> ChildElements(const xmlNode* node);

}  // namespace detail
}  // namespace cadcfg

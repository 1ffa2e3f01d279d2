#pragma once

#include <libxml/tree.h>

#include <memory>
#include <string>
#include <vector>

namespace cadcfg {
namespace detail {

/// One message of the XML reader, as its structured error handler delivered it.
struct ReaderError {
    int domain = 0;
    int code = 0;
    long line = 0;
    long column = 0;
    std::string message;
};

/// A definition file opened and parsed the way the library opens it (regular files only, no
/// network, no external entities or DTDs, default limits), with the reader's messages kept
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
    xmlDocPtr doc() const { return m_doc.get(); }
    /// Every message of the reader in the order raised; the first one is why it stopped.
    const std::vector<ReaderError>& errors() const { return m_errors; }

  private:
    struct FreeDoc {
        void operator()(xmlDocPtr d) const { xmlFreeDoc(d); }
    };
    Opened m_opened = Opened::Missing;
    std::string m_openReason;
    std::string m_bytes;
    std::unique_ptr<xmlDoc, FreeDoc> m_doc;
    std::vector<ReaderError> m_errors;
};

/// The element's name with its prefix, if any, as the library compares names.
std::string QualifiedName(const xmlNode* node);
/// How much text entity references may still produce in one document: the library grants each
/// document one such budget, shared by every key it reads.
struct EntityBudget {
    std::size_t left = std::size_t(1) << 22;
};
/// The concatenated text of the nodes from first on and of their descendants, with references
/// to internal entities expanded within the document's budget, as the library reads a key's text.
std::string TextOf(const xmlNode* first, EntityBudget& budget);
/// The line where the node starts, from 1; 0 when unknown.
long LineOf(const xmlNode* node);
/// The element children of the node, in document order.
std::vector<const xmlNode*> ChildElements(const xmlNode* node);

}  // namespace detail
}  // namespace cadcfg

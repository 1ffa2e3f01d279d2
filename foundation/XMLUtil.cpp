/*
 * Parses a definition file with libxml2 into a shared document and reads elements, attributes and
 * text from its tree. LoadXMLDoc creates the owning CXMLDocument and stores its address in the
 * libxml2 document, which lets the text functions get from a bare node back to the entity budget.
 * Element handles are built from the document or from another handle, so they share its ownership
 * and the tree outlives them. Text is gathered by AppendText and AppendEntity, which call each
 * other wherever entity references occur.
 */
#include <cadxmlcfg/foundation/XMLUtil.h>

#include <fcntl.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

/// Owns a libxml2 document and the budget of text that entity references may still produce,
/// so that a document of nested entity definitions cannot expand without end.
struct CXMLDocument {
    explicit CXMLDocument(xmlDocPtr d) : doc(d) {}
    ~CXMLDocument() { xmlFreeDoc(doc); }
    CXMLDocument(const CXMLDocument&) = delete;
    CXMLDocument& operator=(const CXMLDocument&) = delete;

    xmlDocPtr doc;
    // In bytes, 4,194,304 for the whole life of the document. It is never refilled, and even
    // reading text lowers it without a lock, so reads of one document must not run concurrently.
    std::size_t entityBudget = 1u << 22;
};

namespace {

// No network, no external entities or DTDs (neither XML_PARSE_NOENT nor XML_PARSE_DTDLOAD),
// never XML_PARSE_HUGE, and no messages: failures are reported as a null document.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;
// Bounds the recursion for entities that refer to each other or to themselves.
constexpr int kMaxEntityDepth = 40;

void IgnoreError(void*, xmlErrorPtr) {}

CXMLDocument* Owner(const _xmlNode* node) {
    // Relies on LoadXMLDoc having set _private; a null result makes AppendEntity add nothing.
    return node && node->doc ? static_cast<CXMLDocument*>(node->doc->_private) : nullptr;
}

void AppendText(const xmlNode* first, std::string& out, CXMLDocument* owner, int entityDepth);

// Expands one reference into a separate string so that its size can be charged before it is
// appended. Nested expansions are charged at every level: 100 bytes from an entity used inside
// another cost 200. An unknown entity, an exhausted budget or too great a depth yields no text.
void AppendEntity(const xmlNode* ref, std::string& out, CXMLDocument* owner, int entityDepth) {
    if (!owner || entityDepth >= kMaxEntityDepth || owner->entityBudget == 0) return;
    const xmlEntity* entity = xmlGetDocEntity(ref->doc, ref->name);
    if (!entity || !entity->children) return;
    std::string expanded;
    AppendText(entity->children, expanded, owner, entityDepth + 1);
    // With 10 bytes left, an expansion of 25 is cut to 10 and the budget drops to 0, which also
    // keeps the unsigned subtraction below from wrapping.
    if (expanded.size() > owner->entityBudget) expanded.resize(owner->entityBudget);
    owner->entityBudget -= expanded.size();
    out += expanded;
}

void AppendText(const xmlNode* first, std::string& out, CXMLDocument* owner, int entityDepth) {
    for (const xmlNode* n = first; n; n = n->next) {
        switch (n->type) {
            case XML_TEXT_NODE:
            case XML_CDATA_SECTION_NODE:
                if (n->content) out += reinterpret_cast<const char*>(n->content);
                break;
            case XML_ELEMENT_NODE:
                // Descending into an element leaves entityDepth alone, since only entity
                // references count towards the limit.
                AppendText(n->children, out, owner, entityDepth);
                break;
            case XML_ENTITY_REF_NODE:
                AppendEntity(n, out, owner, entityDepth);
                break;
            default:
                break;
        }
    }
}

CComString TextOf(const xmlNode* first, CXMLDocument* owner) {
    // Most keys hold one text node: take it without building a second copy.
    if (first && !first->next && first->type == XML_TEXT_NODE)
        return CComString(first->content ? reinterpret_cast<const char*>(first->content) : "");
    std::string out;
    AppendText(first, out, owner, 0);
    return CComString(std::move(out));
}

// Compares with the name as written in the file, prefix included. For prefix "a" and local name
// "b" only "a:b" matches; the namespace URI plays no part.
bool NameEquals(const xmlNode* node, const char* name) {
    if (!node->name || !name) return false;
    const char* local = reinterpret_cast<const char*>(node->name);
    if (node->ns && node->ns->prefix) {
        const char* prefix = reinterpret_cast<const char*>(node->ns->prefix);
        const std::size_t plen = std::strlen(prefix);
        // Equality over plen characters proves that name is at least that long, so reading
        // name[plen] stays within the string.
        return std::strncmp(name, prefix, plen) == 0 && name[plen] == ':' &&
               std::strcmp(name + plen + 1, local) == 0;
    }
    return std::strcmp(local, name) == 0;
}

bool NameEqualsNoCase(const char* a, const char* b) { return CComString(a).CompareNoCase(b) == 0; }

}  // namespace

CXMLDocPtr CXMLUtil::LoadXMLDoc(const CComString& path, const CComString&) {
    // Opened without blocking and checked before parsing: a FIFO or a device in place of a
    // definition file must not stall the caller.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) return nullptr;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        ::close(fd);
        return nullptr;
    }
    ctxt->sax->serror = IgnoreError;
    // The content comes from the descriptor checked above; path only names the document. The
    // parser does not close the descriptor, so it is closed here afterwards.
    xmlDocPtr doc = xmlCtxtReadFd(ctxt, fd, path.c_str(), nullptr, kParseOptions);
    // Must be read before the context is freed.
    const bool wellFormed = ctxt->wellFormed != 0;
    xmlFreeParserCtxt(ctxt);
    ::close(fd);
    if (!doc) return nullptr;
    if (!wellFormed || !xmlDocGetRootElement(doc)) {
        xmlFreeDoc(doc);
        return nullptr;
    }
    CXMLDocPtr owner;
    // Until the CXMLDocument exists nothing owns doc, so a failed allocation has to free it here.
    try {
        owner = std::make_shared<CXMLDocument>(doc);
    } catch (...) {
        xmlFreeDoc(doc);
        throw;
    }
    // A plain back pointer, not a reference count: it stays valid because the owner frees doc in
    // its own destructor.
    doc->_private = owner.get();
    return owner;
}

int CXMLUtil::IsTagName(const CXMLDocPtr& doc, const CComString& name) {
    if (!doc) return 0;
    const xmlNode* root = xmlDocGetRootElement(doc->doc);
    return root && NameEquals(root, name.c_str()) ? 1 : 0;
}

CXMLElementPtr CXMLUtil::GetRootNode(const CXMLDocPtr& doc) {
    if (!doc) return nullptr;
    xmlNode* root = xmlDocGetRootElement(doc->doc);
    // Points at the root but shares ownership of the document, so the caller may drop doc and keep
    // the element.
    return root ? CXMLElementPtr(doc, root) : nullptr;
}

CXMLNodeListPtr CXMLUtil::_GetChildNodes(const CXMLElementPtr& element) {
    if (!element) return nullptr;
    auto list = std::make_shared<CXMLNodeList>();
    list->parent = element;
    // Takes every kind of child, including whitespace text and comments, so positions in the list
    // are not element positions; callers can tell them apart with GetNodeType.
    for (xmlNode* n = element->children; n; n = n->next) list->nodes.push_back(n);
    return list;
}

long CXMLUtil::_GetNodeListCount(const CXMLNodeListPtr& list) {
    return list ? static_cast<long>(list->nodes.size()) : 0;
}

CXMLElementPtr CXMLUtil::_GetNodeListItem(const CXMLNodeListPtr& list, long index) {
    // The negative test must come before the cast, which would turn -1 into a huge index.
    if (!list || index < 0 || static_cast<std::size_t>(index) >= list->nodes.size()) return nullptr;
    return CXMLElementPtr(list->parent, list->nodes[static_cast<std::size_t>(index)]);
}

int CXMLUtil::GetNodeType(const CXMLElementPtr& node) {
    return node ? static_cast<int>(node->type) : 0;
}

CComString CXMLUtil::GetAttrAsStringNoCase(const CXMLElementPtr& element, const CComString& name,
                                           const CComString& def) {
    // Only element nodes have a properties list, so the type is checked before it is read.
    if (!element || element->type != XML_ELEMENT_NODE) return def;
    // The first attribute that matches wins. An attribute present but empty gives an empty string;
    // def is only for an absent one.
    for (const xmlAttr* a = element->properties; a; a = a->next) {
        if (a->name && NameEqualsNoCase(reinterpret_cast<const char*>(a->name), name.c_str()))
            return TextOf(a->children, Owner(element.get()));
    }
    return def;
}

// Searches direct children only and returns the first match in document order; the unnamed
// parameters have no effect.
CXMLElementPtr CXMLUtil::FindNode(const CXMLElementPtr& element, const char* name, const char*, int,
                                  int) {
    if (!element || !name) return nullptr;
    for (xmlNode* n = element->children; n; n = n->next) {
        if (n->type == XML_ELEMENT_NODE && NameEquals(n, name)) return CXMLElementPtr(element, n);
    }
    return nullptr;
}

CComString CXMLUtil::GetText(const CXMLElementPtr& node) {
    if (!node) return CComString();
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE)
        return CComString(node->content ? reinterpret_cast<const char*>(node->content) : "");
    if (node->type != XML_ELEMENT_NODE) return CComString();
    // Includes the text of nested elements: <a>x<b>y</b></a> gives "xy".
    return TextOf(node->children, Owner(node.get()));
}

CComString CXMLUtil::GetTagName(const CXMLElementPtr& node) {
    if (!node || !node->name) return CComString();
    std::string name;
    if (node->ns && node->ns->prefix) {
        name = reinterpret_cast<const char*>(node->ns->prefix);
        name += ':';
    }
    name += reinterpret_cast<const char*>(node->name);
    return CComString(std::move(name));
}

long CXMLUtil::GetLineNumber(const CXMLElementPtr& node) {
    return node ? xmlGetLineNo(node.get()) : 0;
}

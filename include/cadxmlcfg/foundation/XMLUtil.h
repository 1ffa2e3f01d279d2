#pragma once

#include <memory>
#include <string>
#include <vector>

#include <cadxmlcfg/core/Export.h>
#include <cadxmlcfg/foundation/ComString.h>

struct _xmlNode;
struct CXMLDocument;

/// A parsed document. Elements and node lists taken from it keep it alive.
typedef std::shared_ptr<CXMLDocument> CXMLDocPtr;
/// A node of a parsed document (an element, or a node of another type taken from a node list).
typedef std::shared_ptr<_xmlNode> CXMLElementPtr;

/// The child nodes of an element, in document order, all node types.
struct CXMLNodeList {
    CXMLElementPtr parent;
    std::vector<_xmlNode*> nodes;
};
typedef std::shared_ptr<CXMLNodeList> CXMLNodeListPtr;

/// One message of the reader about a document, for tools that explain why a file does not load.
struct CXMLReadError {
    int domain = 0;
    int code = 0;
    long line = 0;
    long column = 0;
    std::string message;
};

/// Static XML reading over libxml2. Documents are parsed without network access, without
/// loading external entities or external DTDs, within libxml2's default size and depth limits,
/// and silently: a document that is missing, unreadable or not well-formed is a null document.
/// Texts arrive as UTF-8 whatever encoding the document declares.
class CADXMLCFG_API CXMLUtil {
  public:
    /// The document read from a regular file; null for anything else (a directory, a FIFO, a
    /// device), for an unreadable file and for a document that is not well-formed.
    static CXMLDocPtr LoadXMLDoc(const CComString& path, const CComString& options);
    /// The same, keeping the reader's messages in errors, in the order raised (the first one
    /// says why the reader stopped), and the reason when a document is refused for its size.
    static CXMLDocPtr LoadXMLDoc(const CComString& path, const CComString& options,
                                 std::vector<CXMLReadError>* errors);
    /// Nonzero when the document element's name (with its prefix, if any) equals name exactly.
    static int IsTagName(const CXMLDocPtr& doc, const CComString& name);
    static CXMLElementPtr GetRootNode(const CXMLDocPtr& doc);
    /// All child nodes of the element; null for a null element.
    static CXMLNodeListPtr _GetChildNodes(const CXMLElementPtr& element);
    static long _GetNodeListCount(const CXMLNodeListPtr& list);
    /// The node at index, or null outside 0 to count - 1.
    static CXMLElementPtr _GetNodeListItem(const CXMLNodeListPtr& list, long index);
    /// The DOM node type: 1 element, 3 text, 4 CDATA section, 7 processing instruction,
    /// 8 comment; 0 for a null node.
    static int GetNodeType(const CXMLElementPtr& node);
    /// The value of the first attribute whose name (with its prefix, if any) equals name with
    /// ASCII letter case ignored; def when there is none.
    static CComString GetAttrAsStringNoCase(const CXMLElementPtr& element, const CComString& name,
                                            const CComString& def);
    /// The first child element whose name equals name exactly; null when there is none.
    static CXMLElementPtr FindNode(const CXMLElementPtr& element, const char* name,
                                   const char* reserved, int direct, int reserved2);
    /// The concatenated text of the node and its descendants, as it stands; for an attribute
    /// node, its value.
    static CComString GetText(const CXMLElementPtr& node);
    /// The element's name with its prefix, if any.
    static CComString GetTagName(const CXMLElementPtr& node);
    /// The line where the node starts in its document, from 1; 0 when unknown.
    static long GetLineNumber(const CXMLElementPtr& node);
};

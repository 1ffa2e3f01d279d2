#include <cadxmlcfg/foundation/XMLUtil.h>

#include "foundation/AsciiCase.h"
#include "foundation/XmlStream.h"

#include <fcntl.h>
#include <libxml/SAX2.h>
#include <libxml/entities.h>
#include <libxml/hash.h>
#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/tree.h>
#include <libxml/xmlerror.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <string>
#include <unordered_map>
#include <unordered_set>

/// Owns a libxml2 document.
struct CXMLDocument {
    explicit CXMLDocument(xmlDocPtr d) : doc(d) {}
    ~CXMLDocument() { xmlFreeDoc(doc); }
    CXMLDocument(const CXMLDocument&) = delete;
    CXMLDocument& operator=(const CXMLDocument&) = delete;

    xmlDocPtr doc;
};

namespace {

// No network, no external entities or DTDs (neither XML_PARSE_NOENT nor XML_PARSE_DTDLOAD),
// never XML_PARSE_HUGE, and no messages: failures are reported as a null document.
// Big line numbers only change what is reported past line 65535.
constexpr int kParseOptions =
    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_BIG_LINES;
constexpr int kMaxEntityDepth = 40;

// What entity references may add to a document, beyond the size of its file, counted in bytes
// of text plus nodes visited: reading every key of every record then costs time and memory in
// proportion to the file, whatever its entities.
constexpr std::size_t kEntityAllowance = std::size_t{1} << 22;

// libxml2 (before 2.11) checks each attribute of a start tag against all the earlier ones, so a
// tag of many thousands of attributes or namespace declarations costs minutes. A document is
// refused when one start tag holds more attributes than this, or more namespace declarations
// are in scope, both decided when the start tag is complete.
constexpr int kMaxAttributes = 512;
constexpr int kMaxNamespacesInScope = 512;
// libxml2's own depth limit, which a host may raise (xmlParserMaxDepth is process-wide); the
// readers walk the tree recursively.
constexpr int kMaxElementDepth = 256;
// A tag far beyond those limits stops the parser before it is complete, so that its cost is
// never paid. The parser's arrays hold five slots per attribute and two per namespace and grow
// to at most about twice what a tag needs, so arrays of this size can only come from a tag that
// the limits above refuse anyway: stopping early never changes whether a document loads.
constexpr int kHopelessAttributeSlots = 5 * 8 * kMaxAttributes;
constexpr int kHopelessNamespaceSlots = 2 * 8 * kMaxNamespacesInScope;

void IgnoreMessage(void*, const char*, ...) {}

// Keeps one message of the reader in the sink, a vector of CXMLReadError, when there is one.
void KeepError(void* sink, xmlErrorPtr error) {
    if (!sink || !error) return;
    CXMLReadError e;
    e.domain = error->domain;
    e.code = error->code;
    e.line = error->line;
    e.column = error->int2;
    if (error->message) {
        e.message = error->message;
        while (!e.message.empty() && (e.message.back() == '\n' || e.message.back() == ' '))
            e.message.pop_back();
    }
    static_cast<std::vector<CXMLReadError>*>(sink)->push_back(std::move(e));
}

using cadxmlcfg::xml::Refusal;

// The file, read for the parser, and what the reader has to say about it: a read failure, a
// start tag over the limits, elements nested deeper than the limit or entity references that
// expand too far refuse the document.
struct FileInput {
    FileInput(int file, std::vector<CXMLReadError>* sink) : fd(file), errors(sink) {}

    int fd;  // -1: the document is in memory, from bytes to bytesEnd
    const char* bytes = nullptr;
    const char* bytesEnd = nullptr;
    xmlParserCtxtPtr ctxt = nullptr;  // the document's own context; references parse in others
    std::vector<CXMLReadError>* errors;
    bool refused = false;
    const char* reason = nullptr;
    Refusal refusal = Refusal::None;
    cadxmlcfg::xml::Events* events = nullptr;  // null: the parser builds a document
    std::size_t allowance = 0;                 // what entity references may add, streaming
    std::size_t expanded = 0;
    // The context whose last event was text (or CDATA), while that text node is still open:
    // expansions are counted by nodes, as the document reader's count does.
    xmlParserCtxtPtr openText = nullptr;
    xmlParserCtxtPtr openCData = nullptr;
    // An exception of a handler (an allocation failure) never crosses the parser's own frames:
    // it stops the parser and is thrown again once the parser is freed.
    std::exception_ptr thrown;
    // The internal entities referenced in content so far (LookUpEntity), and whether a start
    // tag is being handed over, whose attribute values look entities up as well.
    std::unordered_set<const xmlEntity*> inContent;
    bool inStartTag = false;

    // Stops the parser from one of its callbacks, where current is the context calling; with
    // a null current (from the input callback, which must not pull the input from under the
    // parser) the failed read stops it.
    void Refuse(Refusal why, const char* text, xmlParserCtxtPtr current) {
        if (!refused) {
            refused = true;
            refusal = why;
            reason = text;
        }
        if (!current) return;
        if (current != ctxt) xmlStopParser(current);
        if (ctxt) xmlStopParser(ctxt);
    }
};

// The parse under way on this thread. The parser calls back with the context of the document,
// or with one of its own while it expands an entity reference; either way this is the file.
thread_local FileInput* t_input = nullptr;

class CurrentInput {
  public:
    explicit CurrentInput(FileInput* input) : m_previous(t_input) { t_input = input; }
    ~CurrentInput() { t_input = m_previous; }
    CurrentInput(const CurrentInput&) = delete;
    CurrentInput& operator=(const CurrentInput&) = delete;

  private:
    FileInput* m_previous;
};

// While a start tag is handed over: its attribute values are no references in content.
class StartTag {
  public:
    StartTag() : m_input(t_input) {
        if (m_input) m_input->inStartTag = true;
    }
    ~StartTag() {
        if (m_input) m_input->inStartTag = false;
    }
    StartTag(const StartTag&) = delete;
    StartTag& operator=(const StartTag&) = delete;

  private:
    FileInput* m_input;
};

void KeepContextError(void* context, xmlErrorPtr error);

// Some errors (a byte sequence that the declared encoding lacks, an I/O failure) bypass the
// parser context and go to the handlers of the calling thread, whose default prints to stderr.
// They go to the sink, or nowhere, for the length of one parse, and the host's own handlers
// are put back after.
class SilentErrors {
  public:
    explicit SilentErrors(std::vector<CXMLReadError>* sink)
        : m_generic(xmlGenericError),
          m_genericContext(xmlGenericErrorContext),
          m_structured(xmlStructuredError),
          m_structuredContext(xmlStructuredErrorContext) {
        xmlSetGenericErrorFunc(nullptr, IgnoreMessage);
        xmlSetStructuredErrorFunc(sink, KeepError);
    }
    ~SilentErrors() {
        xmlSetGenericErrorFunc(m_genericContext, m_generic);
        xmlSetStructuredErrorFunc(m_structuredContext, m_structured);
    }
    SilentErrors(const SilentErrors&) = delete;
    SilentErrors& operator=(const SilentErrors&) = delete;

  private:
    xmlGenericErrorFunc m_generic;
    void* m_genericContext;
    xmlStructuredErrorFunc m_structured;
    void* m_structuredContext;
};

CXMLDocument* Owner(const _xmlNode* node) {
    return node && node->doc ? static_cast<CXMLDocument*>(node->doc->_private) : nullptr;
}

void AppendText(const xmlNode* first, std::string& out, CXMLDocument* owner, int entityDepth);

// A loaded document's references expand within kEntityAllowance in all (EntityCost).
void AppendEntity(const xmlNode* ref, std::string& out, CXMLDocument* owner, int entityDepth) {
    if (!owner || entityDepth >= kMaxEntityDepth) return;
    const xmlEntity* entity = xmlGetDocEntity(ref->doc, ref->name);
    if (!entity || !entity->children) return;
    AppendText(entity->children, out, owner, entityDepth + 1);
}

void AppendText(const xmlNode* first, std::string& out, CXMLDocument* owner, int entityDepth) {
    for (const xmlNode* n = first; n; n = n->next) {
        switch (n->type) {
            case XML_TEXT_NODE:
            case XML_CDATA_SECTION_NODE:
                if (n->content) out += reinterpret_cast<const char*>(n->content);
                break;
            case XML_ELEMENT_NODE:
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

// The cost of reading every entity reference of a document once, as AppendText reads them: the
// bytes of text they produce and the nodes visited on the way. Each entity's cost is worked out
// once, so nested references cost no more time here than their declarations; the sum stops
// growing past the limit.
class EntityCost {
  public:
    explicit EntityCost(std::size_t limit) : m_limit(limit) {}

    /// True when the references of the document cost no more than the limit.
    bool Within(const xmlNode* root) {
        m_total = 0;
        Visit(root);
        return m_total <= m_limit;
    }

  private:
    std::size_t Add(std::size_t a, std::size_t b) const {
        return a > m_limit || b > m_limit - a ? m_limit + 1 : a + b;
    }

    // The document's own nodes: only the references in element content and attribute values
    // count.
    void Visit(const xmlNode* node) {
        for (const xmlNode* n = node; n && m_total <= m_limit; n = n->next) {
            if (n->type == XML_ENTITY_REF_NODE) {
                m_total = Add(m_total, Reference(n, 0));
            } else if (n->type == XML_ELEMENT_NODE) {
                for (const xmlAttr* a = n->properties; a; a = a->next) Visit(a->children);
                Visit(n->children);
            }
        }
    }

    std::size_t Reference(const xmlNode* ref, int depth) {
        const xmlEntity* entity = xmlGetDocEntity(ref->doc, ref->name);
        if (!entity || !entity->children) return 1;
        const auto known = m_costs.find(entity);
        if (known != m_costs.end()) return known->second;
        // A chain of references deeper than the reader follows is refused.
        const std::size_t cost =
            depth > kMaxEntityDepth ? m_limit + 1 : Add(1, Content(entity->children, depth + 1));
        m_costs.emplace(entity, cost);
        return cost;
    }

    std::size_t Content(const xmlNode* first, int depth) {
        std::size_t cost = 0;
        for (const xmlNode* n = first; n && cost <= m_limit; n = n->next) {
            cost = Add(cost, 1);
            if (n->type == XML_TEXT_NODE || n->type == XML_CDATA_SECTION_NODE) {
                if (n->content)
                    cost = Add(cost, std::strlen(reinterpret_cast<const char*>(n->content)));
            } else if (n->type == XML_ELEMENT_NODE) {
                cost = Add(cost, Content(n->children, depth));
            } else if (n->type == XML_ENTITY_REF_NODE) {
                cost = Add(cost, Reference(n, depth));
            }
        }
        return cost;
    }

    std::size_t m_limit;
    std::size_t m_total = 0;
    std::unordered_map<const xmlEntity*, std::size_t> m_costs;
};

const char* kTooManyAttributes = "a start tag holds more than 512 attributes";
const char* kTooManyNamespaces = "more than 512 namespace declarations are in scope";

const char* kTooFarExpanded =
    "entity references would expand the document far beyond the size of its file";

// The limits on a start tag, applied once it is complete; false when it is refused.
bool WithinLimits(xmlParserCtxtPtr ctxt, int nbAttributes) {
    FileInput* in = t_input;
    if (!in || in->refused) return false;
    const char* reason = nullptr;
    if (nbAttributes > kMaxAttributes)
        reason = kTooManyAttributes;
    else if (ctxt->nsNr / 2 > kMaxNamespacesInScope)
        reason = kTooManyNamespaces;
    else if (ctxt->nameNr + 1 > kMaxElementDepth)
        reason = "elements are nested deeper than 256 levels";
    if (!reason) return true;
    in->Refuse(Refusal::OverLimit, reason, ctxt);
    return false;
}

// Every start tag of a document being built.
void CheckedStartElement(void* context, const xmlChar* localname, const xmlChar* prefix,
                         const xmlChar* uri, int nbNamespaces, const xmlChar** namespaces,
                         int nbAttributes, int nbDefaulted, const xmlChar** attributes) {
    if (!WithinLimits(static_cast<xmlParserCtxtPtr>(context), nbAttributes)) return;
    const StartTag tag;
    xmlSAX2StartElementNs(context, localname, prefix, uri, nbNamespaces, namespaces, nbAttributes,
                          nbDefaulted, attributes);
}

// The handlers of a stream. Inside an entity reference only text goes through, and what the
// references add is counted against the allowance as the document reader counts it (EntityCost):
// one unit a reference, one a node of its content and one a byte of its text.
bool Counts(FileInput& in, xmlParserCtxtPtr ctxt, std::size_t cost) {
    in.expanded += cost;
    if (in.expanded <= in.allowance) return true;
    in.Refuse(Refusal::OverLimit, kTooFarExpanded, ctxt);
    return false;
}

// A node of an entity's content, other than text; false when the allowance is spent.
bool ExpandsNode(FileInput& in, xmlParserCtxtPtr ctxt) {
    in.openText = in.openCData = nullptr;
    return ctxt == in.ctxt || Counts(in, ctxt, 1);
}

// Text or CDATA: a node of its own unless it goes on the one before.
bool ExpandsText(FileInput& in, xmlParserCtxtPtr ctxt, std::size_t bytes, bool cdata) {
    xmlParserCtxtPtr& open = cdata ? in.openCData : in.openText;
    const bool goesOn = open == ctxt;
    in.openText = in.openCData = nullptr;
    open = ctxt;
    return ctxt == in.ctxt || Counts(in, ctxt, bytes + (goesOn ? 0 : 1));
}

// Called once a reference's content went through, with the context the reference is in.
void StreamReference(void* context, const xmlChar*) {
    FileInput* in = t_input;
    if (!in || in->refused) return;
    const xmlParserCtxtPtr ctxt = static_cast<xmlParserCtxtPtr>(context);
    in->openText = in->openCData = nullptr;
    // In an entity's content the reference is a node of its own as well.
    Counts(*in, ctxt, ctxt == in->ctxt ? 1 : 2);
}

void StreamOther(void* context, const xmlChar*, const xmlChar*) {
    FileInput* in = t_input;
    if (in && !in->refused) ExpandsNode(*in, static_cast<xmlParserCtxtPtr>(context));
}

void StreamComment(void* context, const xmlChar*) { StreamOther(context, nullptr, nullptr); }

// The general entity references of an attribute value (character references excluded).
std::size_t ReferencesIn(const char* value, const char* end) {
    std::size_t n = 0;
    for (const char* c = value; c + 1 < end; ++c)
        if (*c == '&' && c[1] != '#') ++n;
    return n;
}

// Runs a handler's body; an exception stops the parse, to be thrown again after it.
template <class Body>
void Guarded(void* context, Body&& body) {
    try {
        body();
    } catch (...) {
        FileInput* in = t_input;
        if (!in) return;
        if (!in->thrown) in->thrown = std::current_exception();
        in->Refuse(Refusal::Stopped, nullptr, static_cast<xmlParserCtxtPtr>(context));
    }
}

// The line of an attribute value that the parser hands over where it stands in the input (a
// value it had to normalise is a copy): the tag's line, less the line breaks between the value
// and the end of the tag the parser has reached.
long LineOfValue(const xmlParserInputPtr input, const char* value, long tagLine) {
    if (!input || !input->base || !input->cur || tagLine <= 0) return tagLine;
    const auto at = reinterpret_cast<std::uintptr_t>(value);
    const auto base = reinterpret_cast<std::uintptr_t>(input->base);
    const auto cur = reinterpret_cast<std::uintptr_t>(input->cur);
    if (at < base || at > cur) return tagLine;
    const char* from = reinterpret_cast<const char*>(input->cur) - (cur - at);
    const long breaks =
        static_cast<long>(std::count(from, reinterpret_cast<const char*>(input->cur), '\n'));
    return breaks < tagLine ? tagLine - breaks : tagLine;
}

void StartBody(void* context, const xmlChar* localname, const xmlChar* prefix, int nbAttributes,
               const xmlChar** attributes) {
    const xmlParserCtxtPtr ctxt = static_cast<xmlParserCtxtPtr>(context);
    if (!WithinLimits(ctxt, nbAttributes)) return;
    FileInput& in = *t_input;
    if (!ExpandsNode(in, ctxt) || ctxt != in.ctxt) return;
    // Five pointers an attribute: local name, prefix, URI, value, end of value. Entity
    // references stay in a value as written (the parser expands none, so that no external
    // entity is ever loaded) and are expanded here, as the text of an attribute node would be.
    cadxmlcfg::xml::Attribute list[kMaxAttributes];
    struct Free {
        void operator()(xmlChar* p) const { xmlFree(p); }
    };
    std::vector<std::unique_ptr<xmlChar, Free>> expanded;
    const long tagLine = xmlSAX2GetLineNumber(ctxt);
    for (int i = 0; i < nbAttributes; ++i) {
        const xmlChar** a = attributes + 5 * i;
        const char* value = reinterpret_cast<const char*>(a[3]);
        const char* end = reinterpret_cast<const char*>(a[4]);
        const long line = LineOfValue(ctxt->input, value, tagLine);
        if (std::memchr(value, '&', static_cast<std::size_t>(end - value))) {
            const std::string raw(value, end);
            xmlChar* decoded =
                xmlStringDecodeEntities(ctxt, BAD_CAST raw.c_str(), XML_SUBSTITUTE_REF, 0, 0, 0);
            if (!decoded) {
                in.Refuse(Refusal::NotWellFormed, "an attribute value could not be expanded", ctxt);
                return;
            }
            expanded.emplace_back(decoded);
            const std::size_t length = std::strlen(reinterpret_cast<const char*>(decoded));
            if (!Counts(in, ctxt, ReferencesIn(value, end))) return;
            value = reinterpret_cast<const char*>(decoded);
            end = value + length;
        }
        list[i] = {reinterpret_cast<const char*>(a[1]), reinterpret_cast<const char*>(a[0]), value,
                   end, line};
    }
    if (!in.events->Start(reinterpret_cast<const char*>(prefix),
                          reinterpret_cast<const char*>(localname), list, nbAttributes,
                          xmlSAX2GetLineNumber(ctxt), xmlSAX2GetColumnNumber(ctxt)))
        in.Refuse(Refusal::Stopped, nullptr, ctxt);
}

void StreamStart(void* context, const xmlChar* localname, const xmlChar* prefix, const xmlChar*,
                 int, const xmlChar**, int nbAttributes, int, const xmlChar** attributes) {
    const StartTag tag;
    Guarded(context, [&] { StartBody(context, localname, prefix, nbAttributes, attributes); });
}

void StreamEnd(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    FileInput* in = t_input;
    if (!in || in->refused) return;
    in->openText = in->openCData = nullptr;
    if (context == in->ctxt) Guarded(context, [&] { in->events->End(); });
}

void StreamChars(void* context, const xmlChar* text, int length, bool cdata) {
    FileInput* in = t_input;
    if (!in || in->refused || length <= 0) return;
    if (!ExpandsText(*in, static_cast<xmlParserCtxtPtr>(context), static_cast<std::size_t>(length),
                     cdata))
        return;
    Guarded(context, [&] { in->events->Text(reinterpret_cast<const char*>(text), length); });
}

void KeepContextError(void* context, xmlErrorPtr error) {
    if (t_input) Guarded(context, [&] { KeepError(t_input->errors, error); });
}

void StreamText(void* context, const xmlChar* text, int length) {
    StreamChars(context, text, length, false);
}

void StreamCData(void* context, const xmlChar* text, int length) {
    StreamChars(context, text, length, true);
}

int ReadInput(void* context, char* buffer, int length) {
    FileInput* in = static_cast<FileInput*>(context);
    const xmlParserCtxtPtr ctxt = in->refused ? nullptr : in->ctxt;
    if (ctxt && ctxt->maxatts > kHopelessAttributeSlots)
        in->Refuse(Refusal::OverLimit, kTooManyAttributes, nullptr);
    else if (ctxt && ctxt->nsMax > kHopelessNamespaceSlots)
        in->Refuse(Refusal::OverLimit, kTooManyNamespaces, nullptr);
    if (in->refused) return -1;
    if (in->fd < 0) {
        const std::size_t n = std::min(static_cast<std::size_t>(in->bytesEnd - in->bytes),
                                       static_cast<std::size_t>(length));
        std::memcpy(buffer, in->bytes, n);
        in->bytes += n;
        return static_cast<int>(n);
    }
    ssize_t n;
    do {
        n = ::read(in->fd, buffer, static_cast<std::size_t>(length));
    } while (n < 0 && errno == EINTR);
    if (n < 0) in->Refuse(Refusal::Unreadable, "the file could not be read to its end", nullptr);
    return n < 0 ? -1 : static_cast<int>(n);
}

// True when the parser stopped before the end of the file: at a NUL byte, which it takes for
// the end of its input, so that whatever follows the document element would go unread.
bool StoppedEarly(xmlParserCtxtPtr ctxt, const FileInput& in) {
    if (ctxt->input && ctxt->input->cur && ctxt->input->cur < ctxt->input->end) return true;
    if (in.fd < 0) return in.bytes < in.bytesEnd;
    char rest;
    return ::read(in.fd, &rest, 1) > 0;
}

// Called once the internal subset has been read. Default attribute values of the internal
// subset never reach the tree (the parser is not asked to complete attributes), yet libxml2
// would check every default against every attribute of every element it applies to: a few
// hundred bytes of declarations make each record element cost milliseconds. They are dropped.
void DropAttributeDefaults(void* context, const xmlChar* name, const xmlChar* externalId,
                           const xmlChar* systemId) {
    xmlParserCtxtPtr ctxt = static_cast<xmlParserCtxtPtr>(context);
    if (ctxt->attsDefault) {
        xmlHashFree(ctxt->attsDefault, xmlHashDefaultDeallocator);
        ctxt->attsDefault = nullptr;
    }
    xmlSAX2ExternalSubset(context, name, externalId, systemId);
}

// A carriage return in the replacement text of an internal entity can only come from a character
// reference in its value (line ends in the value itself were normalised as it was read), yet
// libxml2 reads that text again at each reference in content and takes the carriage return for
// a line end, a line feed. Kept as the reference it was, it reads back as itself, in content as
// in attribute values.
void DeclareEntity(void* context, const xmlChar* name, int type, const xmlChar* publicId,
                   const xmlChar* systemId, xmlChar* content) {
    xmlSAX2EntityDecl(context, name, type, publicId, systemId, content);
    const xmlParserCtxtPtr ctxt = static_cast<xmlParserCtxtPtr>(context);
    if (type != XML_INTERNAL_GENERAL_ENTITY || !ctxt->myDoc) return;
    // The entity of that name, which is an earlier declaration when this one was a repeat.
    xmlEntityPtr entity = xmlGetDocEntity(ctxt->myDoc, name);
    if (!entity || entity->etype != XML_INTERNAL_GENERAL_ENTITY || !entity->content ||
        !xmlStrchr(entity->content, '\r'))
        return;
    Guarded(context, [&] {
        std::string text;
        for (const xmlChar* c = entity->content; *c; ++c) {
            if (*c == '\r')
                text += "&#13;";
            else
                text += static_cast<char>(*c);
        }
        xmlChar* kept = xmlStrndup(BAD_CAST text.data(), static_cast<int>(text.size()));
        if (!kept) return;
        // Short texts may live in the document's dictionary, which frees them itself.
        const xmlDictPtr dict = entity->doc ? entity->doc->dict : nullptr;
        if (!dict || !xmlDictOwns(dict, entity->content)) xmlFree(entity->content);
        entity->content = kept;
        entity->length = static_cast<int>(text.size());
    });
}

// libxml2 checks that the replacement text of an internal entity is content at the entity's
// first reference, and takes a first reference in an attribute value for that check: "]]>" in
// the text of an entity met in an attribute value first went unchecked in content, where a
// stream read it cut and a document whole. The first reference in content of each entity is
// checked as content, as if it were the first.
xmlEntityPtr LookUpEntity(void* context, const xmlChar* name) {
    xmlEntityPtr entity = xmlSAX2GetEntity(context, name);
    const xmlParserCtxtPtr ctxt = static_cast<xmlParserCtxtPtr>(context);
    FileInput* in = t_input;
    if (!in || in->inStartTag || !entity || entity->etype != XML_INTERNAL_GENERAL_ENTITY ||
        ctxt->instate != XML_PARSER_CONTENT)
        return entity;
    Guarded(context, [&] {
        if (in->inContent.insert(entity).second) entity->checked = 0;
    });
    return entity;
}

bool NameEquals(const xmlNode* node, const char* name) {
    if (!node->name || !name) return false;
    const char* local = reinterpret_cast<const char*>(node->name);
    if (node->ns && node->ns->prefix) {
        const char* prefix = reinterpret_cast<const char*>(node->ns->prefix);
        const std::size_t plen = std::strlen(prefix);
        return std::strncmp(name, prefix, plen) == 0 && name[plen] == ':' &&
               std::strcmp(name + plen + 1, local) == 0;
    }
    return std::strcmp(local, name) == 0;
}

// The rest of text after a leading part, ASCII letter case ignored; nullptr when part does not
// lead.
const char* AfterNoCase(const char* text, const char* part) {
    for (; *part; ++text, ++part) {
        if (cadxmlcfg::FoldAscii(static_cast<unsigned char>(*text)) !=
            cadxmlcfg::FoldAscii(static_cast<unsigned char>(*part)))
            return nullptr;
    }
    return text;
}

// Attribute names are compared as written, prefix included: "p:ID" is not the attribute "ID".
bool AttrNameEqualsNoCase(const xmlAttr* attr, const char* name) {
    if (!attr->name || !name) return false;
    if (attr->ns && attr->ns->prefix) {
        name = AfterNoCase(name, reinterpret_cast<const char*>(attr->ns->prefix));
        if (!name || *name++ != ':') return false;
    }
    name = AfterNoCase(name, reinterpret_cast<const char*>(attr->name));
    return name && *name == '\0';
}

}  // namespace

CXMLDocPtr CXMLUtil::LoadXMLDoc(const CComString& path, const CComString& options) {
    return LoadXMLDoc(path, options, nullptr);
}

namespace {

xmlDocPtr ParseInput(FileInput& input, const CComString& name, std::size_t size,
                     cadxmlcfg::xml::Events* events, std::vector<CXMLReadError>* errors,
                     cadxmlcfg::xml::Outcome& outcome);

// Parses the file at path with the reader's options and limits: into a document when events is
// null (returned, or null when refused), else as a stream through events (null returned).
xmlDocPtr Parse(const CComString& path, cadxmlcfg::xml::Events* events,
                std::vector<CXMLReadError>* errors, cadxmlcfg::xml::Outcome& outcome,
                std::size_t* fileSize = nullptr) {
    // Opened without blocking and checked before parsing: a FIFO or a device in place of a
    // definition file must not stall the caller.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const bool absent = errno == ENOENT || errno == ENOTDIR;
        outcome = {absent ? Refusal::Missing : Refusal::Unreadable, std::strerror(errno), 0, 0};
        return nullptr;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        outcome = {Refusal::NotRegular, "not a regular file", 0, 0};
        ::close(fd);
        return nullptr;
    }
    if (fileSize) *fileSize = static_cast<std::size_t>(st.st_size);
    FileInput input(fd, errors);
    xmlDocPtr doc;
    try {
        doc =
            ParseInput(input, path, static_cast<std::size_t>(st.st_size), events, errors, outcome);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
    return doc;
}

// Parses what input reads, named name in libxml2's messages, size bytes long.
xmlDocPtr ParseInput(FileInput& input, const CComString& name, std::size_t size,
                     cadxmlcfg::xml::Events* events, std::vector<CXMLReadError>* errors,
                     cadxmlcfg::xml::Outcome& outcome) {
    const SilentErrors silent(errors);
    input.events = events;
    input.allowance = kEntityAllowance + size;
    const CurrentInput current(&input);
    xmlParserCtxtPtr ctxt =
        xmlCreateIOParserCtxt(nullptr, nullptr, ReadInput, nullptr, &input, XML_CHAR_ENCODING_NONE);
    if (!ctxt) {
        outcome = {Refusal::Unreadable, "out of memory", 0, 0};
        return nullptr;
    }
    input.ctxt = ctxt;
    ctxt->sax->serror = KeepContextError;
    ctxt->sax->externalSubset = DropAttributeDefaults;
    ctxt->sax->entityDecl = DeclareEntity;
    ctxt->sax->getEntity = LookUpEntity;
    xmlCtxtUseOptions(ctxt, kParseOptions);
    // A new context takes these from libxml2's process-wide defaults, which the host may have
    // changed for its own documents (xmlSubstituteEntitiesDefault and the like), and the options
    // only ever switch them on: set here, they would read external entities into the records.
    ctxt->options &= ~(XML_PARSE_NOENT | XML_PARSE_DTDLOAD | XML_PARSE_DTDATTR |
                       XML_PARSE_DTDVALID | XML_PARSE_NOBLANKS | XML_PARSE_HUGE);
    ctxt->loadsubset = 0;
    ctxt->validate = 0;
    ctxt->keepBlanks = 1;
    if (events) {
        // No tree: the handlers hand elements and text to the events. The parser replays the
        // content of an internal entity at each reference (external ones never load); the
        // document keeps only its document type declaration.
        ctxt->replaceEntities = 0;
        ctxt->sax->startElementNs = StreamStart;
        ctxt->sax->endElementNs = StreamEnd;
        ctxt->sax->characters = StreamText;
        ctxt->sax->ignorableWhitespace = StreamText;
        ctxt->sax->cdataBlock = StreamCData;
        ctxt->sax->reference = StreamReference;
        ctxt->sax->comment = StreamComment;
        ctxt->sax->processingInstruction = StreamOther;
    } else {
        ctxt->replaceEntities = 0;
        ctxt->sax->startElementNs = CheckedStartElement;
        ctxt->sax->ignorableWhitespace = xmlSAX2Characters;
    }
    if (ctxt->input && !ctxt->input->filename)
        ctxt->input->filename = reinterpret_cast<char*>(xmlStrdup(BAD_CAST name.c_str()));
    xmlParseDocument(ctxt);
    xmlDocPtr doc = ctxt->myDoc;
    ctxt->myDoc = nullptr;
    outcome.line = ctxt->input ? ctxt->input->line : 0;
    outcome.column = ctxt->input ? ctxt->input->col : 0;
    if (input.refused) {
        outcome.refusal = input.refusal;
        if (input.reason) outcome.reason = input.reason;
    } else if (!ctxt->wellFormed) {
        outcome.refusal = Refusal::NotWellFormed;
    } else if (StoppedEarly(ctxt, input)) {
        outcome.refusal = Refusal::OverLimit;
        outcome.reason = "a NUL byte ends the document before the end of the file";
    } else if (!doc || !xmlDocGetRootElement(doc)) {
        if (!events) outcome.refusal = Refusal::NotWellFormed;
    }
    xmlFreeParserCtxt(ctxt);
    if (input.thrown) {
        xmlFreeDoc(doc);
        std::rethrow_exception(input.thrown);
    }
    // A refusal of this reader's own, at the line the parser had reached: the first message.
    if (!outcome.reason.empty() && errors)
        errors->insert(errors->begin(),
                       {XML_FROM_PARSER, 0, outcome.line, 0, outcome.reason.c_str()});
    if (outcome.refusal == Refusal::NotWellFormed && outcome.reason.empty()) {
        // Where the parser's first message puts the fault, not where it gave up.
        if (errors && !errors->empty()) {
            outcome.reason = errors->front().message;
            if (errors->front().line > 0) {
                outcome.line = errors->front().line;
                outcome.column = errors->front().column;
            }
        } else {
            outcome.reason = "not well-formed XML";
        }
    }
    if (events || outcome.refusal != Refusal::None) {
        xmlFreeDoc(doc);
        return nullptr;
    }
    return doc;
}

}  // namespace

cadxmlcfg::xml::Outcome cadxmlcfg::xml::Stream(const CComString& path, Events& events,
                                               std::vector<CXMLReadError>* errors) {
    // The parser's first message, also when the caller keeps none, says why a document is not
    // well-formed.
    std::vector<CXMLReadError> own;
    Outcome outcome;
    Parse(path, &events, errors ? errors : &own, outcome);
    return outcome;
}

cadxmlcfg::xml::Outcome cadxmlcfg::xml::Stream(const char* bytes, std::size_t size,
                                               const CComString& name, Events& events,
                                               std::vector<CXMLReadError>* errors) {
    std::vector<CXMLReadError> own;
    Outcome outcome;
    FileInput input(-1, errors ? errors : &own);
    input.bytes = bytes;
    input.bytesEnd = bytes + size;
    ParseInput(input, name, size, &events, errors ? errors : &own, outcome);
    return outcome;
}

CXMLDocPtr CXMLUtil::LoadXMLDoc(const CComString& path, const CComString&,
                                std::vector<CXMLReadError>* errors) {
    cadxmlcfg::xml::Outcome outcome;
    std::size_t size = 0;
    xmlDocPtr doc = Parse(path, nullptr, errors, outcome, &size);
    if (!doc) return nullptr;
    CXMLDocPtr owner;
    try {
        owner = std::make_shared<CXMLDocument>(doc);
    } catch (...) {
        xmlFreeDoc(doc);
        throw;
    }
    doc->_private = owner.get();
    const std::size_t allowance = kEntityAllowance + size;
    // Entities are declared only in a document type declaration. Without one there is nothing
    // to expand (a reference to an undeclared entity is not well-formed, and would cost one
    // unit, well within the allowance), so the walk over every node is spared.
    const bool declaresEntities = doc->intSubset || doc->extSubset;
    if (declaresEntities && !EntityCost(allowance).Within(xmlDocGetRootElement(doc))) {
        if (errors) errors->insert(errors->begin(), {XML_FROM_PARSER, 0, 0, 0, kTooFarExpanded});
        return nullptr;
    }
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
    return root ? CXMLElementPtr(doc, root) : nullptr;
}

CXMLNodeListPtr CXMLUtil::_GetChildNodes(const CXMLElementPtr& element) {
    if (!element) return nullptr;
    auto list = std::make_shared<CXMLNodeList>();
    list->parent = element;
    // Counted first so that the list is allocated once: every record element of every file
    // passes through here.
    std::size_t count = 0;
    for (const xmlNode* n = element->children; n; n = n->next) ++count;
    list->nodes.reserve(count);
    for (xmlNode* n = element->children; n; n = n->next) list->nodes.push_back(n);
    return list;
}

long CXMLUtil::_GetNodeListCount(const CXMLNodeListPtr& list) {
    return list ? static_cast<long>(list->nodes.size()) : 0;
}

CXMLElementPtr CXMLUtil::_GetNodeListItem(const CXMLNodeListPtr& list, long index) {
    if (!list || index < 0 || static_cast<std::size_t>(index) >= list->nodes.size()) return nullptr;
    return CXMLElementPtr(list->parent, list->nodes[static_cast<std::size_t>(index)]);
}

int CXMLUtil::GetNodeType(const CXMLElementPtr& node) {
    return node ? static_cast<int>(node->type) : 0;
}

CComString CXMLUtil::GetAttrAsStringNoCase(const CXMLElementPtr& element, const CComString& name,
                                           const CComString& def) {
    if (!element || element->type != XML_ELEMENT_NODE) return def;
    for (const xmlAttr* a = element->properties; a; a = a->next) {
        if (AttrNameEqualsNoCase(a, name.c_str())) return TextOf(a->children, Owner(element.get()));
    }
    return def;
}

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
    if (node->type == XML_ATTRIBUTE_NODE)
        return TextOf(reinterpret_cast<const xmlAttr*>(node.get())->children, Owner(node.get()));
    if (node->type != XML_ELEMENT_NODE) return CComString();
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

#include "XmlFile.h"

#include <fcntl.h>
#include <libxml/entities.h>
#include <libxml/parser.h>
#include <libxml/xmlerror.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cadcfg {
namespace detail {

namespace {

// As the library reads: no network, no external entities or DTDs, never XML_PARSE_HUGE. Big line
// numbers only change what xmlGetLineNo reports past line 65535.
constexpr int kParseOptions =
    XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING | XML_PARSE_BIG_LINES;
constexpr int kMaxEntityDepth = 40;

void KeepError(void* sink, xmlErrorPtr error) {
    if (!sink || !error) return;
    ReaderError e;
    e.domain = error->domain;
    e.code = error->code;
    e.line = error->line;
    e.column = error->int2;
    if (error->message) {
        e.message = error->message;
        while (!e.message.empty() && (e.message.back() == '\n' || e.message.back() == ' '))
            e.message.pop_back();
    }
    static_cast<std::vector<ReaderError>*>(sink)->push_back(std::move(e));
}

// The parser hands its own context to the handler (SAX2 needs userData to stay the context), so
// the sink rides in the context's _private field, which libxml2 leaves to its user.
void KeepContextError(void* context, xmlErrorPtr error) {
    if (context) KeepError(static_cast<xmlParserCtxtPtr>(context)->_private, error);
}

// Messages raised without a parser context (encoding conversion, input) go to the thread's
// structured handler; it is taken over while one file is parsed and given back afterwards.
class CaptureErrors {
  public:
    explicit CaptureErrors(std::vector<ReaderError>* sink)
        : m_handler(xmlStructuredError), m_context(xmlStructuredErrorContext) {
        xmlSetStructuredErrorFunc(sink, KeepError);
    }
    ~CaptureErrors() { xmlSetStructuredErrorFunc(m_context, m_handler); }
    CaptureErrors(const CaptureErrors&) = delete;
    CaptureErrors& operator=(const CaptureErrors&) = delete;

  private:
    xmlStructuredErrorFunc m_handler;
    void* m_context;
};

bool ReadAll(int fd, std::string& out) {
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n == 0) return true;
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        out.append(buffer, static_cast<std::size_t>(n));
    }
}

void AppendText(const xmlNode* first, std::string& out, std::size_t& budget, int depth);

void AppendEntity(const xmlNode* ref, std::string& out, std::size_t& budget, int depth) {
    if (depth >= kMaxEntityDepth || budget == 0) return;
    const xmlEntity* entity = xmlGetDocEntity(ref->doc, ref->name);
    if (!entity || !entity->children) return;
    std::string expanded;
    AppendText(entity->children, expanded, budget, depth + 1);
    if (expanded.size() > budget) expanded.resize(budget);
    budget -= expanded.size();
    out += expanded;
}

void AppendText(const xmlNode* first, std::string& out, std::size_t& budget, int depth) {
    for (const xmlNode* n = first; n; n = n->next) {
        switch (n->type) {
            case XML_TEXT_NODE:
            case XML_CDATA_SECTION_NODE:
                if (n->content) out += reinterpret_cast<const char*>(n->content);
                break;
            case XML_ELEMENT_NODE:
                AppendText(n->children, out, budget, depth);
                break;
            case XML_ENTITY_REF_NODE:
                AppendEntity(n, out, budget, depth);
                break;
            default:
                break;
        }
    }
}

}  // namespace

XmlFile XmlFile::Read(const std::string& path) {
    XmlFile file;
    // Opened without blocking and checked before reading, as the library does: a FIFO or a
    // device in place of a definition file is refused, not waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        file.m_opened = (err == ENOENT || err == ENOTDIR) ? Opened::Missing : Opened::Unreadable;
        file.m_openReason = std::strerror(err);
        return file;
    }
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        file.m_opened = Opened::Unreadable;
        file.m_openReason = S_ISDIR(st.st_mode) ? "it is a directory" : "it is not a regular file";
        ::close(fd);
        return file;
    }
    if (!ReadAll(fd, file.m_bytes) || ::lseek(fd, 0, SEEK_SET) != 0) {
        file.m_opened = Opened::Unreadable;
        file.m_openReason = std::strerror(errno);
        ::close(fd);
        return file;
    }
    file.m_opened = Opened::Yes;

    xmlParserCtxtPtr ctxt = xmlNewParserCtxt();
    if (!ctxt) {
        ::close(fd);
        file.m_errors.push_back({0, 0, 0, 0, "the XML reader could not start (out of memory)"});
        return file;
    }
    ctxt->sax->serror = KeepContextError;
    ctxt->_private = &file.m_errors;
    xmlDocPtr doc = nullptr;
    {
        CaptureErrors capture(&file.m_errors);
        doc = xmlCtxtReadFd(ctxt, fd, path.c_str(), nullptr, kParseOptions);
    }
    const bool wellFormed = ctxt->wellFormed != 0;
    xmlFreeParserCtxt(ctxt);
    ::close(fd);
    if (doc && (!wellFormed || !xmlDocGetRootElement(doc))) {
        xmlFreeDoc(doc);
        doc = nullptr;
    }
    file.m_doc.reset(doc);
    if (!doc && file.m_errors.empty())
        file.m_errors.push_back({0, 0, 0, 0, "the document has no document element"});
    return file;
}

std::string QualifiedName(const xmlNode* node) {
    if (!node || !node->name) return std::string();
    std::string name;
    if (node->ns && node->ns->prefix) {
        name = reinterpret_cast<const char*>(node->ns->prefix);
        name += ':';
    }
    name += reinterpret_cast<const char*>(node->name);
    return name;
}

std::string TextOf(const xmlNode* first, EntityBudget& budget) {
    std::string out;
    // Most keys hold one text node.
    if (first && !first->next && first->type == XML_TEXT_NODE)
        return first->content ? reinterpret_cast<const char*>(first->content) : "";
    AppendText(first, out, budget.left, 0);
    return out;
}

long LineOf(const xmlNode* node) { return node ? xmlGetLineNo(node) : 0; }

std::vector<const xmlNode*> ChildElements(const xmlNode* node) {
    std::vector<const xmlNode*> out;
    if (!node) return out;
    for (const xmlNode* n = node->children; n; n = n->next)
        if (n->type == XML_ELEMENT_NODE) out.push_back(n);
    return out;
}

}  // namespace detail
}  // namespace cadcfg

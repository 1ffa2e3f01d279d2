/*
 * Loads a definition file in two steps: the raw bytes through a checked descriptor, then the
 * parsed tree through the library's reader. The second step runs only if the first succeeded, so a
 * tree or reader messages imply Opened::Yes. The free functions below read names, text, lines and
 * children from that tree's nodes.
 */
#include "XmlFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace cadcfg {
namespace detail {

namespace {

// Appends until end of file. A read interrupted by a signal is retried; on any other failure errno
// holds the cause and out keeps what was read so far.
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

}  // namespace

XmlFile XmlFile::Read(const std::string& path) {
    XmlFile file;
    // Opened without blocking and checked before reading, as the library does: a FIFO or a
    // device in place of a definition file is refused, not waited on.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        const int err = errno;
        // ENOTDIR also counts as missing: "a.xml/b.xml" fails that way when a.xml is a regular
        // file.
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
    const bool read = ReadAll(fd, file.m_bytes);
    // Saved before close, which may overwrite errno.
    const int err = errno;
    ::close(fd);
    if (!read) {
        file.m_opened = Opened::Unreadable;
        file.m_openReason = std::strerror(err);
        return file;
    }
    file.m_opened = Opened::Yes;
    const CXMLDocPtr doc = CXMLUtil::LoadXMLDoc(path.c_str(), "", &file.m_errors);
    file.m_root = CXMLUtil::GetRootNode(doc);
    // Without a root there is then at least one message, so a failed load can be explained.
    if (!file.m_root && file.m_errors.empty())
        file.m_errors.push_back({0, 0, 0, 0, "the document has no document element"});
    return file;
}

namespace {

// A view of a node of a document that the caller keeps alive.
CXMLElementPtr View(const xmlNode* node) {
    return CXMLElementPtr(CXMLElementPtr(), const_cast<xmlNode*>(node));
}

}  // namespace

std::string QualifiedName(const xmlNode* node) { return CXMLUtil::GetTagName(View(node)).str(); }

std::string TextOf(const xmlNode* elementOrAttribute) {
    return CXMLUtil::GetText(View(elementOrAttribute)).str();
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

#include "tools/lsp/Folder.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace cadxmlcfg::tools::lsp {

namespace {

bool Unreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
           std::strchr("-._~/", c) != nullptr;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

CheckOptions OptionsFor(const std::string& directory) {
    CheckOptions options;
    options.cfgDir = directory;
    return options;
}

std::string Slurp(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

}  // namespace

std::string UriOf(const std::string& path) {
    static const char hex[] = "0123456789ABCDEF";
    std::string uri = "file://";
    for (unsigned char c : path) {
        if (Unreserved(c)) {
            uri += static_cast<char>(c);
        } else {
            uri += '%';
            uri += hex[c >> 4];
            uri += hex[c & 15];
        }
    }
    return uri;
}

bool PathOf(const std::string& uri, std::string& path) {
    const std::string scheme = "file://";
    if (uri.compare(0, scheme.size(), scheme) != 0) return false;
    std::size_t i = scheme.size();
    // file://host/path: only the local host.
    if (i < uri.size() && uri[i] != '/') {
        const std::size_t slash = uri.find('/', i);
        if (slash == std::string::npos || uri.compare(i, slash - i, "localhost") != 0) return false;
        i = slash;
    }
    std::string out;
    for (; i < uri.size(); ++i) {
        if (uri[i] == '%' && i + 2 < uri.size() && HexValue(uri[i + 1]) >= 0 &&
            HexValue(uri[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(uri[i + 1]) * 16 + HexValue(uri[i + 2]));
            i += 2;
        } else {
            out += uri[i];
        }
    }
    if (out.find('\0') != std::string::npos) return false;
    path = out;
    return true;
}

Folder::Folder(std::string directory)
    : m_directory(std::move(directory)), m_check(OptionsFor(m_directory)) {}

const cadxmlcfg::FileDescription* Folder::FileNamed(const std::string& name) {
    for (const cadxmlcfg::FileDescription* f : cadxmlcfg::Descriptions())
        if (name == f->fileName) return f;
    return nullptr;
}

Folder::Document& Folder::DocumentOf(const cadxmlcfg::FileDescription& file) {
    const auto& all = cadxmlcfg::Descriptions();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (std::strcmp(all[i]->name, file.name) == 0) return m_documents[i];
    return m_documents[0];
}

const Folder::Document& Folder::DocumentOf(const cadxmlcfg::FileDescription& file) const {
    return const_cast<Folder*>(this)->DocumentOf(file);
}

void Folder::Edit(const cadxmlcfg::FileDescription& file, std::string utf8, long version) {
    Document& d = DocumentOf(file);
    d.open = true;
    d.version = version;
    d.loaded = true;
    d.bytes = utf8;
    d.text = Text(std::move(utf8));
    const std::string_view bytes = d.bytes;
    m_check.Read(file, &bytes);
}

void Folder::Revert(const cadxmlcfg::FileDescription& file) {
    Document& d = DocumentOf(file);
    d = Document();
    m_check.Read(file);
}

bool Folder::IsOpen(const cadxmlcfg::FileDescription& file) const { return DocumentOf(file).open; }

long Folder::Version(const cadxmlcfg::FileDescription& file) const {
    return DocumentOf(file).version;
}

const Text& Folder::TextOf(const cadxmlcfg::FileDescription& file) {
    Document& d = DocumentOf(file);
    if (!d.loaded) {
        d.text = Text(Slurp(PathOf(file)));
        d.loaded = true;
    }
    return d.text;
}

std::string Folder::PathOf(const cadxmlcfg::FileDescription& file) const {
    return m_check.Options().cfgDir + "/" + file.fileName;
}

std::string Folder::UriOf(const cadxmlcfg::FileDescription& file) const {
    return lsp::UriOf(PathOf(file));
}

}  // namespace cadxmlcfg::tools::lsp

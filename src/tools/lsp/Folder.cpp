#include "tools/lsp/Folder.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include <cadxmlcfg/foundation/ComString.h>

#include "tools/checker/EncodingCheck.h"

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

// The bytes in another encoding, all of them or none (false).
bool Recode(std::string_view in, const char* from, const char* to, std::string& out) {
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1)) return false;
    out.clear();
    char* p = const_cast<char*>(in.data());
    std::size_t left = in.size();
    char buffer[1 << 14];
    bool ok = true;
    while (ok && left > 0) {
        char* o = buffer;
        std::size_t room = sizeof buffer;
        const std::size_t r = iconv(cd, &p, &left, &o, &room);
        out.append(buffer, static_cast<std::size_t>(o - buffer));
        ok = r != static_cast<std::size_t>(-1) || errno == E2BIG;
    }
    if (ok) {  // what a stateful encoding still owes at the end
        char* o = buffer;
        std::size_t room = sizeof buffer;
        iconv(cd, nullptr, nullptr, &o, &room);
        out.append(buffer, static_cast<std::size_t>(o - buffer));
    }
    iconv_close(cd);
    return ok;
}

bool IsUtf8(const std::string& encoding) {
    const CComString name(encoding);
    return encoding.empty() || name.CompareNoCase("UTF-8") == 0 || name.CompareNoCase("UTF8") == 0;
}

// The encoding the bytes of a file are in, as the reader takes it: a byte order mark, else the
// declaration; empty for UTF-8.
std::string EncodingOf(const std::string& bytes) {
    if (bytes.compare(0, 3, "\xEF\xBB\xBF") == 0) return std::string();
    if (bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0)
        return "UTF-16";
    const std::string declared = detail::DeclaredEncoding(bytes);
    return IsUtf8(declared) ? std::string() : declared;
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
    d.stale = true;
    d.text = Text(std::move(utf8));
}

void Folder::Revert(const cadxmlcfg::FileDescription& file) {
    Document& d = DocumentOf(file);
    d = Document();
    d.stale = true;
}

bool Folder::IsOpen(const cadxmlcfg::FileDescription& file) const { return DocumentOf(file).open; }

long Folder::Version(const cadxmlcfg::FileDescription& file) const {
    return DocumentOf(file).version;
}

const Text& Folder::TextOf(const cadxmlcfg::FileDescription& file) {
    Document& d = DocumentOf(file);
    if (!d.loaded) {
        std::string bytes = Slurp(PathOf(file));
        const std::string encoding = EncodingOf(bytes);
        std::string utf8;
        if (!encoding.empty() && Recode(bytes, encoding.c_str(), "UTF-8", utf8))
            bytes = std::move(utf8);
        d.text = Text(std::move(bytes));
        d.loaded = true;
    }
    return d.text;
}

detail::LiveCheck& Folder::Check() {
    for (const cadxmlcfg::FileDescription* file : cadxmlcfg::Descriptions()) {
        Document& d = DocumentOf(*file);
        if (!d.stale) continue;
        d.stale = false;
        if (!d.open) {
            m_check.Read(*file);
            continue;
        }
        // The buffer as it would be saved: in the encoding it declares, where it can be.
        const std::string& utf8 = d.text.Utf8();
        const std::string encoding = EncodingOf(utf8);
        std::string encoded;
        const std::string_view bytes =
            !encoding.empty() && Recode(utf8, "UTF-8", encoding.c_str(), encoded)
                ? std::string_view(encoded)
                : std::string_view(utf8);
        m_check.Read(*file, &bytes);
    }
    return m_check;
}

std::string Folder::PathOf(const cadxmlcfg::FileDescription& file) const {
    return m_check.Options().cfgDir + "/" + file.fileName;
}

std::string Folder::UriOf(const cadxmlcfg::FileDescription& file) const {
    return lsp::UriOf(PathOf(file));
}

}  // namespace cadxmlcfg::tools::lsp

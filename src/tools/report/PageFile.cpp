/*
 * Decides whether a page may take a path, and makes the nonce and the time that go into a page.
 * MayWritePage puts its firmest checks first: the name of a standard's file is refused whatever is
 * there, then a folder, and only after that can overwrite or a marker in the existing file permit
 * the write. It looks at the disk without changing it.
 */
#include "tools/report/PageFile.h"

#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <random>

#include <cadxmlcfg/core/Description.h>

#include "tools/text/Ascii.h"

namespace cadxmlcfg::tools {
namespace report {

PagePathRefusal MayWritePage(const std::string& path, const char* generatorMeta,
                             const char* command, bool overwrite, std::string& error) {
    const std::size_t slash = path.find_last_of('/');
    const std::string name = LowerAscii(slash == std::string::npos ? path : path.substr(slash + 1));
    for (const cadxmlcfg::FileDescription* file : cadxmlcfg::Descriptions())
        if (name == LowerAscii(file->fileName)) {
            error = path + ": that is the name of a file of the standard (" + file->fileName +
                    "); name the page otherwise";
            return PagePathRefusal::DefinitionFile;
        }
    struct stat info {};
    // lstat does not follow a symbolic link, so a link is no regular file here and is refused
    // below unless overwrite is set.
    if (::lstat(path.c_str(), &info) != 0) return PagePathRefusal::None;
    if (S_ISDIR(info.st_mode)) {
        error = path + ": that is a folder; name the page's file";
        return PagePathRefusal::Folder;
    }
    if (overwrite) return PagePathRefusal::None;
    // The marker is in the first lines of the head.
    std::string head(4096, '\0');
    if (std::FILE* in = S_ISREG(info.st_mode) ? std::fopen(path.c_str(), "rb") : nullptr) {
        // Shrinks the string to what was read, so a short file is searched without the zero bytes
        // that filled it.
        head.resize(std::fread(&head[0], 1, head.size(), in));
        std::fclose(in);
        if (head.find(generatorMeta) != std::string::npos) return PagePathRefusal::None;
    }
    error = path + ": it exists and is no page of " + command + "; name another file";
    return PagePathRefusal::NotAPage;
}

std::string Nonce() {
    std::random_device random;
    static const char hex[] = "0123456789abcdef";
    std::string nonce;
    for (int i = 0; i < 8; ++i) {
        // Each draw gives its low 16 bits as four digits, lowest first: 0x1234ABCD adds dcba.
        // Eight draws make 32 digits.
        const unsigned v = random();
        for (int k = 0; k < 4; ++k) nonce += hex[(v >> (4 * k)) & 0xF];
    }
    return nonce;
}

std::string Now() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    char text[32] = "";
    // The text stays empty when the time cannot be converted.
    if (::gmtime_r(&now, &utc)) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &utc);
    return text;
}

}  // namespace report
}  // namespace cadxmlcfg::tools

#include <cadxmlcfg/tools/Wrap.h>

#include <algorithm>

namespace cadxmlcfg::tools {

namespace {

// Characters of UTF-8 text: the bytes that do not continue a character.
std::size_t Columns(const std::string& text, std::size_t from = 0,
                    std::size_t to = std::string::npos) {
    std::size_t count = 0;
    for (std::size_t i = from; i < std::min(to, text.size()); ++i)
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++count;
    return count;
}

// Where the words of a wrapped line go on: the second column of a table line, else the line's
// own indent.
std::size_t Hang(const std::string& line) {
    const std::size_t indent = line.find_first_not_of(' ');
    if (indent == std::string::npos) return 0;
    const std::size_t gap = line.find("  ", indent);
    if (gap != std::string::npos) {
        const std::size_t column = line.find_first_not_of(' ', gap);
        if (column != std::string::npos) return Columns(line, 0, column);
    }
    return indent;
}

void WrapLine(const std::string& line, std::size_t width, std::size_t hang, std::string& out) {
    if (Columns(line) <= width) {
        out += line;
        return;
    }
    hang = std::min(hang, width / 2);
    const std::size_t indent = line.find_first_not_of(' ');
    std::string current = line.substr(0, indent);
    bool bare = true;  // nothing but the indent on the current line yet
    std::size_t at = indent;
    while (at < line.size()) {
        // The next word and the blanks before it.
        const std::size_t start = line.find_first_not_of(' ', at);
        if (start == std::string::npos) break;
        std::size_t end = line.find(' ', start);
        if (end == std::string::npos) end = line.size();
        const std::string blanks = line.substr(at, start - at);
        const std::string word = line.substr(start, end - start);
        if (!bare && Columns(current) + Columns(blanks) + Columns(word) > width) {
            out += current + "\n";
            current.assign(hang, ' ');
            current += word;
        } else {
            current += (bare ? "" : blanks) + word;
        }
        bare = false;
        at = end;
    }
    out += current;
}

}  // namespace

std::string Wrap(const std::string& text, std::size_t width) {
    std::string out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string line = text.substr(start, end - start);
        WrapLine(line, width, Hang(line), out);
        if (end == text.size()) break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

std::string WrapHanging(const std::string& line, std::size_t width, std::size_t hang) {
    std::string out;
    WrapLine(line, width, hang, out);
    return out;
}

}  // namespace cadxmlcfg::tools

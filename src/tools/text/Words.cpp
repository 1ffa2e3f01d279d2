#include <cadxmlcfg/tools/Words.h>

#include <cstring>

namespace cadxmlcfg::tools {

namespace {

bool EndsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

bool Vowel(char c) { return c != '\0' && std::strchr("aeiouAEIOU", c) != nullptr; }

}  // namespace

std::string Plural(std::string_view noun) {
    std::string plural(noun);
    if (noun.empty()) return plural;
    const char last = noun.back();
    if (last == 'y' && noun.size() > 1 && !Vowel(noun[noun.size() - 2])) {
        plural.back() = 'i';
        return plural + "es";
    }
    if (last == 's' || last == 'x' || last == 'z' || EndsWith(noun, "sh") || EndsWith(noun, "ch"))
        return plural + "es";
    return plural + "s";
}

std::string WithArticle(std::string_view noun) {
    return (!noun.empty() && Vowel(noun.front()) ? "an " : "a ") + std::string(noun);
}

}  // namespace cadxmlcfg::tools

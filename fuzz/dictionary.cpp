// Prints, as libFuzzer dictionary entries, the names the descriptions read: each file's document
// element, its switch, and every key and container of every level. fuzz/run.sh adds them to the
// XML tokens of xml.dict, so a key added to a description reaches the fuzzers by itself.

#include <cstdio>
#include <set>
#include <string>

#include <cadxmlcfg/core/Description.h>

namespace {

void Names(const cadxmlcfg::LevelDescription* level, std::set<std::string>& names) {
    if (!level) return;
    for (const cadxmlcfg::FieldDescription& f : level->fields) names.insert(f.key);
    if (level->container) names.insert(level->container);
    Names(level->nested, names);
    Names(level->nestedWhenSwitched, names);
}

}  // namespace

int main() {
    std::set<std::string> names{"IsAttr"};
    for (const cadxmlcfg::FileDescription* file : cadxmlcfg::Descriptions()) {
        names.insert(file->root);
        Names(file->record, names);
    }
    for (const std::string& name : names) {
        std::string entry = "\"";
        for (const char c : name) {
            const unsigned char u = static_cast<unsigned char>(c);
            if (c == '"' || c == '\\' || u < 0x20 || u > 0x7E) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\x%02x", u);
                entry += escaped;
            } else {
                entry += c;
            }
        }
        std::printf("%s\"\n", entry.c_str());
    }
    return 0;
}

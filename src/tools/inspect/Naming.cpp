#include "tools/inspect/Naming.h"

#include <cadxmlcfg/tools/Inspect.h>

#include <strings.h>

#include <cctype>
#include <cstring>

namespace cadxmlcfg::tools {

using cadxmlcfg::FileDescription;
using cadxmlcfg::LookupDescription;

const FileDescription* FindDefinition(const std::string& name) {
    for (const FileDescription* file : cadxmlcfg::Descriptions()) {
        for (const char* candidate : {file->name, file->className, file->fileName})
            if (::strcasecmp(name.c_str(), candidate) == 0) return file;
    }
    return nullptr;
}

std::string DefinitionNames() {
    std::string text;
    for (const FileDescription* file : cadxmlcfg::Descriptions()) {
        if (!text.empty()) text += ", ";
        text += std::string(file->name) + " (" + file->className + ", " + file->fileName + ")";
    }
    return text;
}

std::string ShortNames() {
    std::string text;
    for (const FileDescription* file : cadxmlcfg::Descriptions())
        text += (text.empty() ? "" : ", ") + std::string(file->name);
    return text;
}

const LookupDescription* ListingOf(const FileDescription& file) {
    for (const LookupDescription& lookup : file.lookups)
        if (lookup.kind == LookupDescription::Kind::Listing && !lookup.nested) return &lookup;
    return nullptr;
}

const LookupDescription* FindOneOf(const FileDescription& file) {
    const LookupDescription* listing = ListingOf(file);
    const LookupDescription* first = nullptr;
    for (const LookupDescription& lookup : file.lookups) {
        if (lookup.kind != LookupDescription::Kind::FindOne || lookup.nested) continue;
        if (!first) first = &lookup;
        if (listing && lookup.match == cadxmlcfg::Match::First &&
            std::strcmp(lookup.field, listing->field) == 0)
            return &lookup;
    }
    return first;
}

std::string Placeholder(const std::string& name) {
    const auto upper = [](char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; };
    const auto lower = [](char c) { return std::islower(static_cast<unsigned char>(c)) != 0; };
    std::string text;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        // A word begins at a capital after a small letter, or at the capital that starts a
        // capitalised word after an acronym ("CADEntity": "CAD", "Entity").
        const bool begins = i > 0 && upper(c) &&
                            (lower(name[i - 1]) ||
                             (upper(name[i - 1]) && i + 1 < name.size() && lower(name[i + 1])));
        if (begins) text += '-';
        text += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

std::string ElementName(const cadxmlcfg::LevelDescription& level) {
    std::string name;
    bool start = true;
    for (const char* p = level.noun; *p; ++p) {
        if (*p == ' ') {
            start = true;
            continue;
        }
        name += start ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
        start = false;
    }
    return name;
}

}  // namespace cadxmlcfg::tools

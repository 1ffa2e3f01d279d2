/*
 * Builds the Python identifiers and docstrings the module shows, from C++ names and lookup
 * descriptions. Snake turns a mixed-case name into lower case with underscores, and the attribute
 * and lookup names are built on it; ClassName goes the other way and capitalises words.
 * LookupMethodName composes a name from a lookup's kind, match and letter case, and LookupDoc puts
 * the finished name it is given into the docstring. Nothing here keeps state between calls.
 */
#include "Names.h"

#include <cctype>

#include <cadxmlcfg/tools/Words.h>

namespace cadpy {

using cadxmlcfg::Compare;
using cadxmlcfg::LookupDescription;
using cadxmlcfg::Match;
using cadxmlcfg::tools::Plural;

namespace {

// The cast matters: the ctype functions are undefined for a negative char, which a non-ASCII byte
// can be.
bool Upper(char c) { return std::isupper(static_cast<unsigned char>(c)) != 0; }
// Digits count as lower case so that a capital after one starts a new word: "Layer2Name" becomes
// "layer2_name".
bool Lower(char c) {
    return std::islower(static_cast<unsigned char>(c)) != 0 ||
           std::isdigit(static_cast<unsigned char>(c)) != 0;
}

const char* CaseWords(Compare compare) {
    return compare == Compare::IgnoreCase ? "ASCII letter case ignored" : "letter case counting";
}

}  // namespace

std::string Snake(const std::string& name) {
    std::string out;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const char c = name[i];
        if (Upper(c)) {
            const bool afterLower = i > 0 && Lower(name[i - 1]);
            // In "CADEntityCode" the E follows a capital and precedes a small letter, so the
            // underscore goes before it. The last D of "LayerID" has no letter after it and stays
            // joined to the I.
            const bool endsAcronym =
                i > 0 && Upper(name[i - 1]) && i + 1 < name.size() && Lower(name[i + 1]);
            if (afterLower || endsAcronym) out += '_';
            out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        } else if (c == '-' || c == ' ') {
            out += '_';
        } else {
            out += c;
        }
    }
    return out;
}

std::string AttributeName(const char* shortName) { return Snake(shortName); }

std::string ClassName(const char* words) {
    std::string out;
    bool start = true;
    for (const char* p = words; *p; ++p) {
        if (*p == '-' || *p == ' ' || *p == '_') {
            start = true;
            continue;
        }
        // Letters after the first of a word keep the case they came with.
        out += start ? static_cast<char>(std::toupper(static_cast<unsigned char>(*p))) : *p;
        start = false;
    }
    return out;
}

std::string LookupMethodName(const LookupDescription& lookup) {
    const std::string nocase = lookup.compare == Compare::IgnoreCase ? "_nocase" : "";
    switch (lookup.kind) {
        case LookupDescription::Kind::FindOne:
            return std::string(lookup.match == Match::Last ? "last_" : "") + "by_" +
                   Snake(lookup.field) + nocase;
        case LookupDescription::Kind::Listing:
            // Snake runs before Plural. In the other order "LayerIDs" would split into
            // "layer_i_ds", since its D stands between a capital and a small letter.
            return "distinct_" + Plural(Snake(lookup.field));
        case LookupDescription::Kind::Group:
            return Plural(Snake(lookup.valueField ? lookup.valueField : "member")) + "_by_" +
                   Snake(lookup.field) + nocase;
    }
    return Snake(lookup.getter);
}

std::string LookupDoc(const std::string& method, const LookupDescription& lookup, const char* noun,
                      const std::string& recordClass, const char* container) {
    // A null container means the lookup covers the whole file, so the find-one text then also
    // gives a file that did not load as a reason for None.
    const std::string among =
        container ? std::string(" among this record's ") + container : std::string();
    std::string doc;
    switch (lookup.kind) {
        case LookupDescription::Kind::FindOne:
            doc = method + "(self, key: str) -> " + recordClass + " | None\n\nThe " +
                  (lookup.match == Match::Last ? "last " : "first ") + noun + among + " whose " +
                  lookup.field + " equals key, " + CaseWords(lookup.compare) +
                  "; None when none does" + (container ? "" : " or the file did not load");
            break;
        case LookupDescription::Kind::Listing:
            doc = method + "(self) -> list[str]\n\nThe " + lookup.field + " of every " + noun +
                  ", in file order, each value once (values that differ only in ASCII letter "
                  "case count as one, spelled as first met); empty when the file did not load";
            break;
        case LookupDescription::Kind::Group:
            doc = method + "(self, key: str) -> list[str]\n\nThe " +
                  (lookup.valueField ? lookup.valueField : "value") + " of every " + noun +
                  " whose " + lookup.field + " equals key, " + CaseWords(lookup.compare) +
                  ", in file order; empty when none does or the file did not load";
            break;
    }
    return doc + ". The library's " + lookup.getter + ".";
}

}  // namespace cadpy

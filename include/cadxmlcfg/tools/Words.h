#pragma once

// The English words that the tools build their messages and names from, for the nouns of the
// descriptions ("layer", "entity entry", "GIS attribute set").

#include <string>
#include <string_view>

#include <cadxmlcfg/tools/Export.h>

namespace cadxmlcfg::tools {

/// The plural of a noun, by its last word: "ies" for a "y" after a consonant ("entity":
/// "entities"), "es" after "s", "x", "z", "sh" and "ch" ("class": "classes"), else "s".
CADXMLCFG_TOOLS_API std::string Plural(std::string_view noun);

/// The noun after its indefinite article: "an" before a vowel letter in either case ("an
/// entity", "an AutoCAD colour"), else "a" ("a layer").
CADXMLCFG_TOOLS_API std::string WithArticle(std::string_view noun);

}  // namespace cadxmlcfg::tools

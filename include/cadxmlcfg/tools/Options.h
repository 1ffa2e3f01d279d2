#pragma once

// The options of the drawing check and the export as the library's messages name them. A
// message names an option by a mention, which each front end spells in its own words: cadcfg as
// its flags ("--overwrite"), Python as its arguments ("overwrite=True").

#include <functional>
#include <string>

#include <cadxmlcfg/tools/Export.h>

namespace cadxmlcfg::tools {

/// An option that a message may tell its reader to give or change.
enum class Option { Output, Format, Srs, Overwrite, Encoding };

/// The mention of option in a message, with the value it names (empty for the option itself, as
/// a switch). Mentions are control characters around the value: print a message only Spelled.
CADXMLCFG_TOOLS_API std::string Mention(Option option, const std::string& value = {});

/// How a front end names an option with a value (empty: the option itself).
using OptionWords = std::function<std::string(Option option, const std::string& value)>;

/// The message with each mention in it spelled by words.
CADXMLCFG_TOOLS_API std::string Spelled(const std::string& message, const OptionWords& words);

}  // namespace cadxmlcfg::tools

#pragma once

// The options of the drawing check and the export as the library's messages name them. The
// messages of a run (its error, its findings) reach the caller with each option named in the
// words of the run's options (CheckOptions::words, ExportOptions::words): cadcfg's are its flags
// ("--overwrite"), Python's its arguments ("overwrite=True"), and a host that gives none reads
// the names of the options' fields ("overwrite").

#include <functional>
#include <string>

#include <cadxmlcfg/tools/Export.h>

namespace cadxmlcfg::tools {

/// An option that a message may tell its reader to give or change.
enum class Option { Output, Format, Srs, Overwrite, Encoding };

/// The mention of option in a message, with the value it names (empty for the option itself, as
/// a switch): control characters around the value, which Spelled turns into words before the
/// message leaves the library.
CADXMLCFG_TOOLS_API std::string Mention(Option option, const std::string& value = {});

/// How a front end names an option with a value (empty: the option itself).
using OptionWords = std::function<std::string(Option option, const std::string& value)>;

/// The option by the name of its field in the options, with its value: "output out.gpkg",
/// "overwrite"; the words of a run whose options give none.
CADXMLCFG_TOOLS_API std::string OptionField(Option option, const std::string& value);

/// The message with each mention in it spelled by words (none: OptionField).
CADXMLCFG_TOOLS_API std::string Spelled(const std::string& message, const OptionWords& words);

}  // namespace cadxmlcfg::tools

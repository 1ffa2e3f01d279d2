#pragma once

// What the tools say of a definition file that did not load, for each reason the library gives:
// as its state in a list of files, as the reason in a sentence about it, as a token for JSON,
// and what to do about it.

#include <cadxmlcfg/core/ReadListener.h>

namespace cadxmlcfg::tools {

struct LoadFailureWords {
    cadxmlcfg::LoadFailure failure;
    const char* state;     ///< "not well-formed"
    const char* sentence;  ///< of the file: "it is not well-formed XML"
    /// For JSON; a file that is not a regular one is unreadable, one over a limit on hostile
    /// files not well-formed.
    const char* token;
    const char* remedy;
    // For a document element of another name, the sentence and the remedy go on with the names.
};

/// The words of failure; those of None ("not loaded") for a failure the list does not know.
const LoadFailureWords& WordsOf(cadxmlcfg::LoadFailure failure);

}  // namespace cadxmlcfg::tools

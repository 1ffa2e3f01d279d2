#pragma once

#include <string>

namespace cadcfg {

/// How one definition file stands when the reader opens it: loaded, or why not.
struct FileProbe {
    enum class State { Loaded, Missing, Unreadable, NotWellFormed, WrongRoot } state;
    std::string path;
    /// Where the reader stopped (from 1) when the file is not well-formed; 0 when unknown.
    long line = 0, column = 0;
    /// The reader's own words for why the file is not well-formed or cannot be read.
    std::string reason;
    /// The document element found and the one the definition reads, when they differ.
    std::string foundRoot, expectedRoot;
};

/// Opens PATH as the library would (regular files only, no network, no external entities) and
/// tells whether it parses and whether its document element is EXPECTEDROOT.
FileProbe ProbeFile(const std::string& path, const std::string& expectedRoot);

}  // namespace cadcfg

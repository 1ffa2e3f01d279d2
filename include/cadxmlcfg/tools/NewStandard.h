#pragma once

// `cadcfg new`: a standard to start from, written from the descriptions.

#include <cadxmlcfg/tools/Export.h>
#include <string>
#include <vector>

#include <cadxmlcfg/core/Description.h>

namespace cadxmlcfg::tools {

/// One file of a new standard and its text.
struct SkeletonFile {
    const cadxmlcfg::FileDescription* file;
    std::string text;
};

/// The eleven files of a standard to start from, written from the descriptions: each with its
/// document element, a comment that says what the file holds, and two example records (with
/// their nested records) in the form the file's switch selects when it is absent. Every field
/// holds a value of its type; a field that links to another file holds the key of the example
/// record of the same number there, so that every link finds its record.
CADXMLCFG_TOOLS_API std::vector<SkeletonFile> Skeleton();

/// What writing a new standard came to.
struct NewStandard {
    /// False when nothing was written (see error); no file of the standard is then left behind.
    bool written = false;
    std::string error;
    /// The files written into the directory, in the descriptions' order.
    std::vector<const cadxmlcfg::FileDescription*> files;
};

/// Writes the Skeleton's files into dir, made when missing. Writes nothing when dir is a file
/// or holds any of the eleven files already; each file is written beside its place and put in
/// it once all are written, never over an existing file.
CADXMLCFG_TOOLS_API NewStandard WriteNewStandard(const std::string& dir);

}  // namespace cadxmlcfg::tools

#pragma once

#include <string>
#include <vector>

#include <cadxmlcfg/core/Description.h>

namespace cadcfg {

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
std::vector<SkeletonFile> Skeleton();

}  // namespace cadcfg

#pragma once

// One file read as each of the eleven definitions by the library's streaming reader and by the
// document reading of tests/support/DomOracle.h. Shared by the differential fuzzer and by the
// test that replays its regressions.

#include <string>

#include "LoadAll.h"
#include "support/DomOracle.h"

namespace differential {

/// The first difference between the two readings of the file that every definition file of
/// dir links to (file, its path), in words; empty when they agree.
inline std::string FirstDifference(const load_all::StandardDir& dir, const CComString& file) {
    // One document for the eleven readings: each checks the document element first.
    const CXMLDocPtr doc = CXMLUtil::LoadXMLDoc(file, "");
    cadxmlcfg::Standard standard(dir.path());
    for (const cadxmlcfg::FileDescription* description : cadxmlcfg::Descriptions()) {
        dom_oracle::Comparison c = dom_oracle::Compare(standard, *description, doc);
        if (!c.difference.empty()) return c.difference;
    }
    return std::string();
}

}  // namespace differential

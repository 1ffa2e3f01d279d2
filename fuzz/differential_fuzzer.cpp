// Arbitrary bytes as a definition file, read two ways as each of the eleven definitions: by the
// library's streaming reader and by the document reading of tests/support/DomOracle.h
// (Differential.h). Any difference in whether the file loads or in what any field of any record
// holds aborts, with the difference in words.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "Differential.h"
#include "MemoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::MemoryFile file;
    // The eleven definition files of one directory, all of them the in-memory file.
    static const load_all::StandardDir dir(file.path);
    file.Replace(data, size);
    const std::string difference = differential::FirstDifference(dir, CComString(file.path));
    if (difference.empty()) return 0;
    std::fprintf(stderr, "differential: %s\n", difference.c_str());
    std::abort();
}

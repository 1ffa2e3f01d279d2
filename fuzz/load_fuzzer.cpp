// Arbitrary bytes as a definition file: they are loaded as each of the eleven definitions, then
// every lookup of every description is asked about the result (LoadAll.h).

#include <cstddef>
#include <cstdint>

#include "LoadAll.h"
#include "MemoryFile.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const fuzz::MemoryFile file;
    // The eleven definition files of one directory, all of them the in-memory file.
    static const load_all::StandardDir dir(file.path);
    file.Replace(data, size);
    cadxmlcfg::Standard standard(dir.path());
    load_all::AskAll(standard);
    return 0;
}

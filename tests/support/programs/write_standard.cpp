// Writes a synthetic standard (tests/support/StandardGenerator.h) for the tests and benchmarks
// that need a large one: PROGRAM DIR RECORDS [--no-faults].

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>

#include "support/StandardGenerator.h"

int main(int argc, char** argv) {
    const bool clean = argc == 4 && std::strcmp(argv[3], "--no-faults") == 0;
    if (argc != 3 && !clean) {
        std::fprintf(stderr, "usage: %s DIR RECORDS [--no-faults]\n", argv[0]);
        return 2;
    }
    testing_support::StandardShape shape;
    shape.records = static_cast<std::size_t>(std::strtoul(argv[2], nullptr, 10));
    shape.faults = !clean;
    try {
        const auto bytes = testing_support::WriteStandard(argv[1], shape);
        std::printf("%ju bytes\n", static_cast<std::uintmax_t>(bytes));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", argv[0], e.what());
        return 1;
    }
    return 0;
}

// Writes a synthetic drawing standard for the browser test: report_write_standard DIR RECORDS.

#include <cstdio>
#include <cstdlib>
#include <exception>

#include "support/StandardGenerator.h"

// The exit status tells the caller the outcome: 2 for a wrong argument count, before anything is
// written; 1 when WriteStandard throws a std::exception; 0 once the byte count is printed.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: report_write_standard DIR RECORDS\n");
        return 2;
    }
    testing_support::StandardShape shape;
    shape.records = static_cast<std::size_t>(std::strtoul(argv[2], nullptr, 10));
    try {
        const auto bytes = testing_support::WriteStandard(argv[1], shape);
        std::printf("%ju bytes\n", static_cast<std::uintmax_t>(bytes));
    } catch (const std::exception& e) {
        std::fprintf(stderr, "report_write_standard: %s\n", e.what());
        return 1;
    }
    return 0;
}

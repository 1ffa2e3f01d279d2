// SplitString against an independent model of its rules (SplitModel.h).

#include <cstddef>
#include <cstdint>

#include "SplitModel.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    split_model::CheckInput(data, size);
    return 0;
}

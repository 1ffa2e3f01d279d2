#pragma once

// What a command writes to the terminal, byte for byte: its output and its errors.

#include <cstdio>
#include <string>

namespace cadcfg {

/// text on standard output, as it is.
inline void Out(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stdout); }
/// text on standard error, as it is.
inline void Err(const std::string& text) { std::fwrite(text.data(), 1, text.size(), stderr); }

}  // namespace cadcfg

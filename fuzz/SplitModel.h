#pragma once

// A second, independent statement of the rules of SplitString over std::string, and a check
// of SplitString against it. Shared by the split fuzzer and by the test that replays its
// regressions.

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/SplitString.h"

namespace split_model {

/// The pieces of source, read one character at a time: a delimiter starting at the current
/// character ends the piece; a double quote skips to the next double quote, delimiters in
/// between included, and when there is none the rest of the source, from the piece's start, is
/// the last piece; text after the last delimiter is a piece only when it is not empty. The
/// delimiter holds no double quote (SplitString's reading of a quote inside its delimiter is a
/// detail of its search order, not a rule).
inline std::vector<std::string> Split(const std::string& source, const std::string& delimiter) {
    std::vector<std::string> pieces;
    if (source.empty()) return pieces;
    if (delimiter.empty()) return {source};
    std::size_t start = 0;
    std::size_t at = 0;
    while (at < source.size()) {
        if (source.compare(at, delimiter.size(), delimiter) == 0) {
            pieces.push_back(source.substr(start, at - start));
            start = at = at + delimiter.size();
        } else if (source[at] == '"') {
            const std::size_t close = source.find('"', at + 1);
            if (close == std::string::npos) break;
            at = close + 1;
        } else {
            ++at;
        }
    }
    if (start < source.size()) pieces.push_back(source.substr(start));
    return pieces;
}

/// Without quotes the pieces are plain cuts: joined with the delimiter they give the source,
/// or the source less the delimiter that ends it.
inline bool PlainCutsAgree(const std::string& source, const std::string& delimiter,
                           const std::vector<std::string>& pieces) {
    if (source.find('"') != std::string::npos || delimiter.empty() || source.empty()) return true;
    std::string joined;
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        if (i) joined += delimiter;
        joined += pieces[i];
    }
    return joined == source || joined + delimiter == source;
}

/// Splits with SplitString into a list that already holds something and aborts unless the
/// list was emptied first, the count is its size and, for a delimiter without quotes, the
/// pieces are the model's.
inline void Check(const std::string& source, const std::string& delimiter) {
    _StringVectorImpl<CComString> list = {CComString("stale")};
    const int count = SplitString(CComString(source), CComString(delimiter), list);
    bool same = count == static_cast<int>(list.size());
    if (delimiter.find('"') == std::string::npos) {
        const std::vector<std::string> expected = Split(source, delimiter);
        same =
            same && list.size() == expected.size() && PlainCutsAgree(source, delimiter, expected);
        for (std::size_t i = 0; same && i < expected.size(); ++i)
            same = list[i].str() == expected[i];
    } else {
        std::size_t length = 0;
        for (const CComString& piece : list) length += piece.str().size();
        // The pieces are disjoint parts of the source, the first one leading it.
        same = same && length <= source.size() &&
               (list.empty() || source.compare(0, list[0].str().size(), list[0].str()) == 0);
    }
    if (same) return;
    std::fprintf(stderr, "split_model: %zu-byte source, %zu-byte delimiter: %d pieces\n",
                 source.size(), delimiter.size(), count);
    std::abort();
}

/// The source and delimiter coded in one input: the first byte's low two bits give the
/// delimiter's length (0 to 3), the delimiter follows, the rest is the source. Inputs too
/// short for their delimiter use the bar.
inline void CheckInput(const unsigned char* data, std::size_t size) {
    std::string delimiter = "|";
    std::size_t at = 0;
    if (size > 0) {
        const std::size_t length = data[0] & 3u;
        if (size > length) {
            delimiter.assign(reinterpret_cast<const char*>(data + 1), length);
            at = 1 + length;
        }
    }
    Check(std::string(reinterpret_cast<const char*>(data + at), size - at), delimiter);
}

}  // namespace split_model

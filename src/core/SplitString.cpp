/*
 * Cuts a string at its delimiters in one pass from left to right, stepping over quoted sections,
 * with the bar-separated form as a thin wrapper.
 */
#include "core/SplitString.h"

int SplitString(const CComString& source, const CComString& delimiter,
                _StringVectorImpl<CComString>& list) {
    list.clear();
    if (source.IsEmpty()) return 0;
    if (delimiter.IsEmpty()) {
        list.push_back(source);
        return 1;
    }
    const int length = source.GetLength();
    int pieceStart = 0;
    int searchFrom = 0;
    int quote = source.FindBeginQuot(0);
    for (;;) {
        const int delim = source.Find(delimiter, searchFrom);
        // A quote opens before the next delimiter, so the search resumes after its close while
        // pieceStart stays put. With "|", the source a|"b|c"|d gives a, "b|c" and d.
        if (quote >= 0 && delim >= 0 && quote < delim) {
            const int close = source.FindEndQuot(quote + 1);
            if (close < 0) {
                list.push_back(source.Mid(pieceStart));
                break;
            }
            searchFrom = close + 1;
            quote = source.FindBeginQuot(searchFrom);
            continue;
        }
        if (delim < 0) {
            // Nothing is left after a delimiter at the very end, so "a|" gives one piece.
            if (pieceStart < length) list.push_back(source.Mid(pieceStart));
            break;
        }
        list.push_back(source.Mid(pieceStart, delim - pieceStart));
        pieceStart = searchFrom = delim + delimiter.GetLength();
    }
    return static_cast<int>(list.size());
}

int SplitBarList(_StringVectorImpl<CComString>& list, const CComString& source) {
    return SplitString(source, "|", list);
}

#pragma once

#include <cadxmlcfg/foundation/StringVector.h>

/// Empties list and fills it with the pieces of source between occurrences of delimiter, never
/// splitting inside a double-quoted section. Pieces stand as written (quotes and blanks kept);
/// a delimiter at the very end adds no empty piece; an unclosed quote makes the rest of the
/// source the last piece. Returns the number of pieces.
int SplitString(const CComString& source, const CComString& delimiter,
                _StringVectorImpl<CComString>& list);
/// SplitString with the delimiter "|".
int SplitBarList(_StringVectorImpl<CComString>& list, const CComString& source);

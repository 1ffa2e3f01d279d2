#pragma once

#include <vector>

#include <cadxmlcfg/foundation/ComString.h>

/// A growable list with the whole interface of std::vector; the result type of every list getter
/// and the type of list-valued record fields.
template <class T>
class _StringVectorImpl : public std::vector<T> {
  public:
    using std::vector<T>::vector;
};

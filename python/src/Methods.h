#pragma once

// Python methods that differ only by which lookup of a description they answer: one C function
// per position, each calling the same body with its position.

#include <Python.h>

#include <array>
#include <cstddef>
#include <utility>

namespace cadpy {

/// The body of such methods: self, the lookup's position, then the call's arguments.
using IndexedBody = PyObject* (*)(PyObject*, std::size_t, PyObject* const*, Py_ssize_t);

/// At most this many lookups a definition or a level gets methods for.
constexpr std::size_t kMaxLookups = 16;

template <IndexedBody Body, std::size_t N>
PyObject* Indexed(PyObject* self, PyObject* const* args, Py_ssize_t nargs) {
    return Body(self, N, args, nargs);
}

template <IndexedBody Body, std::size_t... N>
std::array<PyCFunction, sizeof...(N)> IndexedTable(std::index_sequence<N...>) {
    return {reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&Indexed<Body, N>))...};
}

/// The kMaxLookups methods of Body, for METH_FASTCALL.
template <IndexedBody Body>
std::array<PyCFunction, kMaxLookups> IndexedMethods() {
    return IndexedTable<Body>(std::make_index_sequence<kMaxLookups>());
}

}  // namespace cadpy

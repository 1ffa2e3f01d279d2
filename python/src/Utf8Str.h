#pragma once

// Text between Python and the library: the library's text is UTF-8, Python's is str.

#include <Python.h>
#include <pybind11/pybind11.h>

#include <string>

#include <cadxmlcfg/foundation/ComString.h>

namespace cadpy {

/// A str of UTF-8 text. Bytes that are no UTF-8 (a path of the file system, say) come back as
/// surrogate escapes, as os.fsdecode gives them, so that no text read can fail to convert.
inline PyObject* NewStr(const char* text, std::size_t length) {
    return PyUnicode_DecodeUTF8(text, static_cast<Py_ssize_t>(length), "surrogateescape");
}
inline PyObject* NewStr(const std::string& text) { return NewStr(text.data(), text.size()); }

/// The UTF-8 of a str into out (surrogate escapes back to their bytes). False with a Python
/// error set when the object is no str or holds surrogates that are no escapes.
inline bool Utf8Of(PyObject* object, std::string& out) {
    if (!PyUnicode_Check(object)) return false;
    Py_ssize_t length = 0;
    if (const char* text = PyUnicode_AsUTF8AndSize(object, &length)) {
        out.assign(text, static_cast<std::size_t>(length));
        return true;
    }
    PyErr_Clear();
    PyObject* bytes = PyUnicode_AsEncodedString(object, "utf-8", "surrogateescape");
    if (!bytes) return false;
    out.assign(PyBytes_AS_STRING(bytes), static_cast<std::size_t>(PyBytes_GET_SIZE(bytes)));
    Py_DECREF(bytes);
    return true;
}

/// Sets "NAME() argument 'ARG' must be EXPECTED, not TYPE" and returns nullptr.
inline PyObject* WrongType(const char* function, const char* argument, const char* expected,
                           PyObject* given) {
    PyErr_Format(PyExc_TypeError, "%s() argument '%s' must be %s, not %.200s", function, argument,
                 expected, Py_TYPE(given)->tp_name);
    return nullptr;
}

/// A key argument of a query: a str and nothing else (bytes are refused, not decoded).
struct Key {
    std::string text;
    CComString Com() const { return CComString(text); }
};

/// A pybind11 str as a Python object of the library's text.
inline pybind11::object Str(const std::string& text) {
    PyObject* s = NewStr(text);
    if (!s) throw pybind11::error_already_set();
    return pybind11::reinterpret_steal<pybind11::object>(s);
}

}  // namespace cadpy

namespace pybind11 {
namespace detail {

template <>
struct type_caster<cadpy::Key> {
    PYBIND11_TYPE_CASTER(cadpy::Key, const_name("str"));
    bool load(handle source, bool) {
        if (!source || !PyUnicode_Check(source.ptr())) return false;
        if (!cadpy::Utf8Of(source.ptr(), value.text)) throw error_already_set();
        return true;
    }
};

}  // namespace detail
}  // namespace pybind11

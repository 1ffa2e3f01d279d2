#pragma once

// The definitions of a standard as read-only sequences of records: one class per file in the
// submodule cadxmlcfg.definitions, with the file's lookups as methods, built at import from
// cadxmlcfg::Descriptions().

#include <Python.h>

#include <atomic>
#include <memory>
#include <string>

#include <cadxmlcfg/facade/Standard.h>

namespace cadpy {

/// What a Python Standard holds: a standard of its own directory, or the process-wide one.
struct Holder {
    explicit Holder(const std::string& directory);  ///< a standard of its own
    Holder();                                       ///< the process-wide standard
    Holder(const Holder&) = delete;
    Holder& operator=(const Holder&) = delete;

    cadxmlcfg::Standard& standard() { return *m_standard; }
    /// The directory given, or empty for the process-wide standard.
    const std::string& directory() const { return m_directory; }

    /// Whether the definition of the index-th description is loaded, loading it (with the GIL
    /// released) until it is. Once it was seen loaded, no load can happen again, and the GIL is
    /// kept. Called with the GIL held.
    bool Ready(std::size_t file);

  private:
    std::unique_ptr<cadxmlcfg::Standard> m_owned;
    cadxmlcfg::Standard* m_standard;
    std::string m_directory;
    std::unique_ptr<std::atomic<bool>[]> m_loaded;
};

/// Creates the definition classes into module (cadxmlcfg.definitions). False with a Python
/// error set.
bool InitDefinitions(PyObject* module);

/// The name of the Standard attribute that holds the index-th description's definition.
const std::string& DefinitionAttribute(std::size_t file);
/// The qualified name of its class ("cadxmlcfg.definitions.Layers").
std::string DefinitionClass(std::size_t file);

/// A new definition object of the index-th description, for holder; owner (the Python object
/// that keeps holder alive) is kept as long as the definition lives.
PyObject* NewDefinition(PyObject* owner, Holder& holder, std::size_t file);

}  // namespace cadpy

#pragma once

// The capabilities of the tools library from Python: the checks of a standard and of a
// drawing, the export, the comparison of two standards and the report page. Each runs with the
// GIL released and answers with immutable values (named tuples of the module) that pickle, so
// that a process pool or a cluster can ship them back.

#include <pybind11/pybind11.h>

#include <string>

#include "DefinitionClasses.h"

namespace cadpy {

/// A path argument (str, bytes or os.PathLike) as the bytes the file system takes; TypeError
/// for anything else.
std::string PathBytes(const pybind11::object& path);

/// The directory a standard reads now: its own, or that of the process-wide standard's files.
std::string DirectoryOf(Holder& holder);

/// The result types and the exception of the capabilities, into the module.
void DefineToolTypes(pybind11::module_& m);
/// The Standard's methods check, check_drawing, export_drawing and report, and the module's
/// diff.
void DefineTools(pybind11::module_& m, pybind11::class_<Holder>& standard);

}  // namespace cadpy

#pragma once

// The record classes: one immutable Python class per level of the descriptions, in the
// submodule cadxmlcfg.records, built at import from cadxmlcfg::Descriptions().

#include <Python.h>

#include <string>
#include <vector>

#include <cadxmlcfg/core/Description.h>

namespace cadpy {

/// A find-one lookup among the nested records of a record, as a method of its class.
struct NestedLookup {
    const cadxmlcfg::LookupDescription* lookup;
    Py_ssize_t slot;  ///< the nested level's field compared with the key
    std::string name, doc;
};

/// One record class and how its objects are read from records of its level.
struct RecordClass {
    const cadxmlcfg::LevelDescription* level;
    std::string name;  ///< in cadxmlcfg.records
    PyTypeObject* type = nullptr;
    /// The fields, then (when the level nests records) the tuple of nested records.
    std::vector<const cadxmlcfg::FieldDescription*> fields;
    const char* nestedField = nullptr;
    const RecordClass* nested = nullptr;
    /// Instead, when each nested record is one text: that text, read with this field.
    const cadxmlcfg::FieldDescription* nestedText = nullptr;
    Py_ssize_t slots = 0;
    std::vector<PyObject*> names;     ///< each slot's name, a str
    std::vector<PyObject*> defaults;  ///< each slot's value when a constructor is not given it
    std::vector<NestedLookup> lookups;
};

/// Creates the record classes into module (cadxmlcfg.records). False with a Python error set.
bool InitRecords(PyObject* module);

/// The record class of a level, or of the level's record type ("CLayerDef::LayerItem").
const RecordClass& RecordClassOf(const cadxmlcfg::LevelDescription& level);
const RecordClass* RecordClassOfType(const char* type);

/// A new record object of that class holding the values of record (a record of the class's
/// level type); nullptr with a Python error set.
PyObject* NewRecord(const RecordClass& cls, const void* record);
/// The same for a record of a loaded definition, which lives as long as owner: the record
/// object converts each value when it is first read and keeps owner alive until all are.
PyObject* NewRecordOf(const RecordClass& cls, const void* record, PyObject* owner);

/// The base class of every record class.
PyTypeObject* RecordBase();

}  // namespace cadpy

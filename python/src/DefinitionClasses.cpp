#include "DefinitionClasses.h"

#include <array>
#include <deque>
#include <utility>
#include <vector>

#include <cadxmlcfg/core/Description.h>
#include <cadxmlcfg/foundation/StringVector.h>

#include "Methods.h"
#include "Names.h"
#include "RecordClasses.h"
#include "Utf8Str.h"

namespace cadpy {

using cadxmlcfg::Descriptions;
using cadxmlcfg::FileDescription;
using cadxmlcfg::LookupDescription;

Holder::Holder(const std::string& directory)
    : m_owned(new cadxmlcfg::Standard(CComString(directory))),
      m_standard(m_owned.get()),
      m_directory(directory),
      m_loaded(new std::atomic<bool>[Descriptions().size()]) {
    for (std::size_t i = 0; i < Descriptions().size(); ++i) m_loaded[i] = false;
}

Holder::Holder()
    : m_standard(&cadxmlcfg::Standard::Default()),
      m_loaded(new std::atomic<bool>[Descriptions().size()]) {
    for (std::size_t i = 0; i < Descriptions().size(); ++i) m_loaded[i] = false;
}

bool Holder::Ready(std::size_t file) {
    if (m_loaded[file].load(std::memory_order_acquire)) return true;
    const FileDescription& description = *Descriptions()[file];
    bool loaded = false;
    PyThreadState* thread = PyEval_SaveThread();
    try {
        loaded = m_standard->Load(description).loaded;
    } catch (...) {  // out of memory: the file stays unloaded and is tried again
        loaded = false;
    }
    PyEval_RestoreThread(thread);
    if (loaded) m_loaded[file].store(true, std::memory_order_release);
    return loaded;
}

namespace {

struct DefinitionObject {
    PyObject_HEAD PyObject* owner;
    Holder* holder;
    std::size_t file;
};

struct LookupEntry {
    const LookupDescription* lookup;
    std::string name, doc;
};

// One definition class and what its type object refers to.
struct FileEntry {
    const FileDescription* file = nullptr;
    std::size_t index = 0;
    std::string attribute, className, qualified, doc;
    const RecordClass* record = nullptr;
    std::vector<LookupEntry> lookups;
    std::vector<PyMethodDef> methods;
    PyTypeObject* type = nullptr;
};

std::deque<FileEntry> g_files;
PyTypeObject* g_base = nullptr;

DefinitionObject* AsDefinition(PyObject* self) { return reinterpret_cast<DefinitionObject*>(self); }
const FileEntry& EntryOf(PyObject* self) { return g_files[AsDefinition(self)->file]; }

void DefinitionDealloc(PyObject* self) {
    PyTypeObject* type = Py_TYPE(self);
    Py_XDECREF(AsDefinition(self)->owner);
    type->tp_free(self);
    Py_DECREF(type);
}

// The number of records, 0 while the file does not load.
Py_ssize_t Length(PyObject* self) {
    DefinitionObject* d = AsDefinition(self);
    if (!d->holder->Ready(d->file)) return 0;
    return static_cast<Py_ssize_t>(d->holder->standard().RecordCount(*EntryOf(self).file));
}

PyObject* Item(PyObject* self, Py_ssize_t i) {
    DefinitionObject* d = AsDefinition(self);
    const FileEntry& f = EntryOf(self);
    const void* record = nullptr;
    if (i >= 0 && d->holder->Ready(d->file))
        record = d->holder->standard().RecordAt(*f.file, static_cast<std::size_t>(i));
    if (!record) {
        PyErr_SetString(PyExc_IndexError, "record index out of range");
        return nullptr;
    }
    return NewRecordOf(*f.record, record, AsDefinition(self)->owner);
}

PyObject* Subscript(PyObject* self, PyObject* key) {
    if (PyIndex_Check(key)) {
        Py_ssize_t i = PyNumber_AsSsize_t(key, PyExc_IndexError);
        if (i == -1 && PyErr_Occurred()) return nullptr;
        if (i < 0) i += Length(self);
        return Item(self, i);
    }
    if (PySlice_Check(key)) {
        Py_ssize_t start, stop, step;
        if (PySlice_Unpack(key, &start, &stop, &step) < 0) return nullptr;
        const Py_ssize_t n = PySlice_AdjustIndices(Length(self), &start, &stop, step);
        PyObject* list = PyList_New(n);
        for (Py_ssize_t k = 0; list && k < n; ++k) {
            PyObject* item = Item(self, start + k * step);
            if (!item) Py_CLEAR(list);
            if (list) PyList_SET_ITEM(list, k, item);
        }
        return list;
    }
    PyErr_Format(PyExc_TypeError, "%s indices must be integers or slices, not %.200s",
                 Py_TYPE(self)->tp_name, Py_TYPE(key)->tp_name);
    return nullptr;
}

PyObject* Repr(PyObject* self) {
    DefinitionObject* d = AsDefinition(self);
    const FileEntry& f = EntryOf(self);
    if (!d->holder->Ready(d->file))
        return PyUnicode_FromFormat("<%s: %s not loaded>", f.qualified.c_str(), f.file->fileName);
    return PyUnicode_FromFormat("<%s: %zd records of %s>", f.qualified.c_str(), Length(self),
                                f.file->fileName);
}

// Definitions compare as the sequences they are: of one file, with equal records in file order.
// A definition equals itself, whether or not its file loads; being read lazily, it has no hash.
PyObject* Compare(PyObject* a, PyObject* b, int op) {
    if ((op != Py_EQ && op != Py_NE) || Py_TYPE(a) != Py_TYPE(b) || !PyObject_TypeCheck(a, g_base))
        Py_RETURN_NOTIMPLEMENTED;
    const DefinitionObject* x = AsDefinition(a);
    const DefinitionObject* y = AsDefinition(b);
    bool equal = x->holder == y->holder && x->file == y->file;
    if (!equal) {
        const Py_ssize_t n = Length(a);
        equal = n == Length(b);
        for (Py_ssize_t i = 0; equal && i < n; ++i) {
            PyObject* left = Item(a, i);
            PyObject* right = left ? Item(b, i) : nullptr;
            const int same = right ? PyObject_RichCompareBool(left, right, Py_EQ) : -1;
            Py_XDECREF(left);
            Py_XDECREF(right);
            if (same < 0) return nullptr;
            equal = same == 1;
        }
    }
    return PyBool_FromLong((op == Py_EQ) == equal);
}

PyObject* Loaded(PyObject* self, void*) {
    DefinitionObject* d = AsDefinition(self);
    return PyBool_FromLong(d->holder->Ready(d->file));
}

PyObject* RunLookup(PyObject* self, std::size_t n, PyObject* const* args, Py_ssize_t nargs) {
    DefinitionObject* d = AsDefinition(self);
    const FileEntry& f = EntryOf(self);
    if (n >= f.lookups.size()) Py_RETURN_NONE;
    const LookupEntry& l = f.lookups[n];
    const bool findOne = l.lookup->kind == LookupDescription::Kind::FindOne;
    const bool takesKey = l.lookup->kind != LookupDescription::Kind::Listing;
    if (nargs != (takesKey ? 1 : 0)) {
        PyErr_Format(PyExc_TypeError, "%s() takes %s (%zd given)", l.name.c_str(),
                     takesKey ? "exactly one argument" : "no arguments", nargs);
        return nullptr;
    }
    std::string key;
    if (takesKey) {
        if (!PyUnicode_Check(args[0])) return WrongType(l.name.c_str(), "key", "str", args[0]);
        if (!Utf8Of(args[0], key)) return nullptr;
    }
    if (!d->holder->Ready(d->file)) {
        if (findOne) Py_RETURN_NONE;
        return PyList_New(0);
    }
    cadxmlcfg::Standard& standard = d->holder->standard();
    if (findOne) {
        const void* record = standard.Find(*f.file, *l.lookup, CComString(std::move(key)));
        if (!record) Py_RETURN_NONE;
        return NewRecordOf(*f.record, record, AsDefinition(self)->owner);
    }
    _StringVectorImpl<CComString> values;
    standard.List(*f.file, *l.lookup, CComString(std::move(key)), values);
    PyObject* list = PyList_New(static_cast<Py_ssize_t>(values.size()));
    for (std::size_t i = 0; list && i < values.size(); ++i) {
        PyObject* value = NewStr(values[i].str());
        if (!value) Py_CLEAR(list);
        if (list) PyList_SET_ITEM(list, static_cast<Py_ssize_t>(i), value);
    }
    return list;
}

const std::array<PyCFunction, kMaxLookups> g_run = IndexedMethods<&RunLookup>();

PyGetSetDef g_getset[] = {
    {"loaded", &Loaded, nullptr,
     "(self) -> bool\n\nWhether the file is loaded; tries to load it when it is not yet.", nullptr},
    {nullptr, nullptr, nullptr, nullptr, nullptr}};

PyType_Slot g_baseSlots[] = {
    {Py_tp_dealloc, reinterpret_cast<void*>(&DefinitionDealloc)},
    {Py_tp_repr, reinterpret_cast<void*>(&Repr)},
    {Py_tp_richcompare, reinterpret_cast<void*>(&Compare)},
    {Py_tp_hash, reinterpret_cast<void*>(&PyObject_HashNotImplemented)},
    {Py_sq_length, reinterpret_cast<void*>(&Length)},
    {Py_sq_item, reinterpret_cast<void*>(&Item)},
    {Py_mp_length, reinterpret_cast<void*>(&Length)},
    {Py_mp_subscript, reinterpret_cast<void*>(&Subscript)},
    {Py_tp_getset, g_getset},
    {Py_tp_doc,
     const_cast<char*>("The base of every definition class: the records of one definition file "
                       "as a read-only sequence in file order. The file is loaded on first use "
                       "and tried again on each use until it loads; a file that does not load "
                       "is an empty sequence, never an error. Two definitions of a file are "
                       "equal when their records are, in order; they are not hashable.")},
    {0, nullptr}};

PyType_Spec g_baseSpec = {"cadxmlcfg.definitions.Definition",
                          static_cast<int>(sizeof(DefinitionObject)), 0,
                          Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE | Py_TPFLAGS_IMMUTABLETYPE |
                              Py_TPFLAGS_DISALLOW_INSTANTIATION,
                          g_baseSlots};

bool SetClassAttribute(PyTypeObject* type, const char* name, PyObject* value) {
    if (!value) return false;
    const int rc = PyDict_SetItemString(type->tp_dict, name, value);
    Py_DECREF(value);
    PyType_Modified(type);
    return rc == 0;
}

bool MakeType(FileEntry& f, PyObject* module) {
    std::string methods;
    for (const LookupDescription& lookup : f.file->lookups) {
        if (lookup.nested || f.lookups.size() >= kMaxLookups) continue;
        std::string name = LookupMethodName(lookup);
        for (const LookupEntry& other : f.lookups)
            if (other.name == name) name = Snake(lookup.getter);
        f.lookups.push_back({&lookup, name,
                             LookupDoc(name, lookup, f.file->record->noun,
                                       "cadxmlcfg.records." + f.record->name, nullptr)});
        methods += (methods.empty() ? "" : ", ") + name;
    }
    for (std::size_t i = 0; i < f.lookups.size(); ++i)
        f.methods.push_back(
            {f.lookups[i].name.c_str(), g_run[i], METH_FASTCALL, f.lookups[i].doc.c_str()});
    f.methods.push_back({nullptr, nullptr, 0, nullptr});
    f.doc = "The records of " + std::string(f.file->fileName) + " (" + f.file->className +
            "), each a " + f.file->record->noun + ": a read-only sequence of cadxmlcfg.records." +
            f.record->name + " in file order, loaded on first use (an unloaded file is empty). " +
            "Lookups: " + (methods.empty() ? "none" : methods) + ".";
    PyType_Slot slots[] = {{Py_tp_methods, f.methods.data()},
                           {Py_tp_doc, const_cast<char*>(f.doc.c_str())},
                           {0, nullptr}};
    PyType_Spec spec = {
        f.qualified.c_str(), 0, 0,
        Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE | Py_TPFLAGS_DISALLOW_INSTANTIATION, slots};
    PyObject* type = PyType_FromSpecWithBases(&spec, reinterpret_cast<PyObject*>(g_base));
    if (!type) return false;
    f.type = reinterpret_cast<PyTypeObject*>(type);
    Py_INCREF(reinterpret_cast<PyObject*>(f.record->type));
    return SetClassAttribute(f.type, "record_type", reinterpret_cast<PyObject*>(f.record->type)) &&
           SetClassAttribute(f.type, "file_name", PyUnicode_FromString(f.file->fileName)) &&
           SetClassAttribute(f.type, "name", PyUnicode_FromString(f.file->name)) &&
           PyModule_AddObjectRef(module, f.className.c_str(), type) == 0;
}

}  // namespace

bool InitDefinitions(PyObject* module) {
    g_base = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&g_baseSpec));
    if (!g_base) return false;
    if (PyModule_AddObjectRef(module, "Definition", reinterpret_cast<PyObject*>(g_base)) != 0)
        return false;
    for (std::size_t i = 0; i < Descriptions().size(); ++i) {
        g_files.emplace_back();
        FileEntry& f = g_files.back();
        f.file = Descriptions()[i];
        f.index = i;
        f.attribute = AttributeName(f.file->name);
        f.className = ClassName(f.file->name);
        f.qualified = "cadxmlcfg.definitions." + f.className;
        f.record = &RecordClassOf(*f.file->record);
        if (!MakeType(f, module)) return false;
    }
    return true;
}

const std::string& DefinitionAttribute(std::size_t file) { return g_files[file].attribute; }
std::string DefinitionClass(std::size_t file) { return g_files[file].qualified; }

PyObject* NewDefinition(PyObject* owner, Holder& holder, std::size_t file) {
    PyTypeObject* type = g_files[file].type;
    PyObject* self = type->tp_alloc(type, 0);
    if (!self) return nullptr;
    Py_INCREF(owner);
    AsDefinition(self)->owner = owner;
    AsDefinition(self)->holder = &holder;
    AsDefinition(self)->file = file;
    return self;
}

}  // namespace cadpy

/*
 * Makes one immutable Python type for each distinct shape of record in the library's descriptions,
 * and the objects of those types. InitRecords registers the classes of every file, then attaches
 * nested lookups, then builds the types, and each stage depends on the one before. Objects come
 * either from RecordNew, with checked values, or from NewView, which points at a C++ record.
 * Values pass through Slot, which converts on first use, or MaterializeAll, which converts the
 * rest before a record is compared, hashed, printed or pickled. The classes and their strings sit
 * in globals that the types and records point into.
 */
#include "RecordClasses.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cstdint>
#include <cstring>
#include <deque>
#include <utility>

#include <cadxmlcfg/foundation/StringVector.h>

#include "Methods.h"
#include "Names.h"
#include "Utf8Str.h"

namespace cadpy {

using cadxmlcfg::Compare;
using cadxmlcfg::Conversion;
using cadxmlcfg::FieldDescription;
using cadxmlcfg::FieldValue;
using cadxmlcfg::FileDescription;
using cadxmlcfg::Form;
using cadxmlcfg::LevelDescription;
using cadxmlcfg::LookupDescription;
using cadxmlcfg::Match;

namespace {

// A record object is its header and then one object per slot. A record of a loaded definition
// starts as a view: it keeps the standard that holds its record alive (owner) and converts each
// slot from the record (source) when it is first read; once all are, it lets the standard go. A
// record made by a constructor or a query holds its values from the start.
struct RecordHead {
    // A non-null source marks a record that may still have slots to convert. The owner is null for
    // records made by a constructor and for views made without one.
    PyObject_HEAD PyObject* owner;
    const void* source;
    const RecordClass* cls;
};
// The slots start right behind the header. It ends in pointers, so the PyObject* array that
// follows is correctly aligned.
constexpr Py_ssize_t kValuesAt = sizeof(RecordHead);
RecordHead* Head(PyObject* self) { return reinterpret_cast<RecordHead*>(self); }
PyObject** Values(PyObject* self) {
    return reinterpret_cast<PyObject**>(reinterpret_cast<char*>(self) + kValuesAt);
}

// What each class keeps alive for its type object: its qualified name, its members and
// methods (the type refers to them), its doc.
struct ClassStorage {
    std::string qualified, doc;
    std::vector<std::string> memberDocs;
    std::vector<PyGetSetDef> members;
    std::vector<PyMethodDef> methods;
};

// Deques, because adding at the end leaves references to earlier elements valid. Records, g_levels
// and g_from hold pointers to the classes, and the type objects point into the strings and arrays
// of g_storage; a growing vector would move them.
std::deque<RecordClass> g_classes;
std::deque<ClassStorage> g_storage;
// Several levels may map to one class: levels of the same shape share it, as do the two layouts of
// a switched file.
std::vector<std::pair<const LevelDescription*, const RecordClass*>> g_levels;
std::vector<std::pair<const RecordClass*, const FileDescription*>> g_from;
PyTypeObject* g_base = nullptr;

const RecordClass* ClassOfObject(PyObject* self) {
    // The base type is only as large as a plain PyObject, so the header may be read only after
    // this check, on objects of a record class.
    return PyObject_TypeCheck(self, g_base) ? Head(self)->cls : nullptr;
}

Py_ssize_t FieldCount(const RecordClass& c) { return static_cast<Py_ssize_t>(c.fields.size()); }

// --- Values --------------------------------------------------------------------------------

PyObject* ValueObject(const FieldValue& v) {
    switch (v.conversion) {
        case Conversion::Text:
            // A missing text becomes an empty str, and a missing list below becomes an empty
            // tuple, so these fields never show None.
            return v.text ? NewStr(v.text->str()) : PyUnicode_FromStringAndSize("", 0);
        case Conversion::Integer:
            return PyLong_FromLong(v.number);
        case Conversion::Flag:
            return PyBool_FromLong(v.number);
        case Conversion::Double:
            return PyFloat_FromDouble(v.real);
        case Conversion::BarList: {
            const Py_ssize_t n = v.list ? static_cast<Py_ssize_t>(v.list->size()) : 0;
            PyObject* tuple = PyTuple_New(n);
            if (!tuple) return nullptr;
            for (Py_ssize_t i = 0; i < n; ++i) {
                PyObject* piece = NewStr((*v.list)[static_cast<std::size_t>(i)].str());
                if (!piece) {
                    // The places not filled yet are null, which tuple deallocation accepts, so a
                    // half-filled tuple can simply be released.
                    Py_DECREF(tuple);
                    return nullptr;
                }
                PyTuple_SET_ITEM(tuple, i, piece);
            }
            return tuple;
        }
    }
    Py_RETURN_NONE;
}

bool MaterializeAll(PyObject* self);

// A record of class c that reads its slots from record when first read, keeping owner (the
// standard whose definition holds record) alive until then; without an owner, record lives only
// as long as the caller, and the record converts every slot at once.
PyObject* NewView(const RecordClass& c, const void* record, PyObject* owner) {
    // The allocator zeroes the object, and a null slot is what Slot takes to mean "not converted
    // yet".
    PyObject* self = c.type->tp_alloc(c.type, 0);
    if (!self) return nullptr;
    RecordHead* head = Head(self);
    head->cls = &c;
    head->source = record;
    Py_XINCREF(owner);
    head->owner = owner;
    // Without an owner nothing keeps the C++ record alive after this call, so every slot is
    // converted now, nested records included. A failure releases the half-made object and returns
    // nullptr with the error set.
    if (!owner && !MaterializeAll(self)) Py_CLEAR(self);
    return self;
}

// The value of a slot, converted from the record on first reading; borrowed, or nullptr with a
// Python error set.
PyObject* Slot(PyObject* self, Py_ssize_t i) {
    PyObject** values = Values(self);
    // A value, once stored, is returned as the same object on every later read, and this is also
    // the only path for records whose source is null.
    if (values[i]) return values[i];
    RecordHead* head = Head(self);
    const RecordClass& c = *head->cls;
    // The record stays valid while its standard does, whatever runs during the allocations.
    const void* source = head->source;
    // An allocation can run other Python code, which may call MaterializeAll on this same record
    // and drop its owner. The extra reference keeps the source valid until this conversion is
    // finished.
    PyObject* owner = head->owner;
    Py_XINCREF(owner);
    PyObject* value = nullptr;
    if (i < FieldCount(c)) {
        value = ValueObject(c.fields[static_cast<std::size_t>(i)]->value(source));
    } else {
        // The one slot past the fields holds the nested records. Each becomes a view with the same
        // owner, so its own slots are still converted lazily; with a null owner it is converted in
        // full here.
        const std::size_t n = c.level->nestedCount(source);
        value = PyTuple_New(static_cast<Py_ssize_t>(n));
        for (std::size_t j = 0; value && j < n; ++j) {
            const void* nested = c.level->nestedAt(source, j);
            PyObject* item = c.nestedText ? ValueObject(c.nestedText->value(nested))
                                          : NewView(*c.nested, nested, owner);
            // Clearing the tuple also ends the loop through its condition, and the reference taken
            // on the owner is still given back below.
            if (!item) Py_CLEAR(value);
            if (value) PyTuple_SET_ITEM(value, static_cast<Py_ssize_t>(j), item);
        }
    }
    Py_XDECREF(owner);
    if (!value) return nullptr;
    if (values[i]) {  // converted meanwhile, by code that ran while this one allocated
        Py_DECREF(value);
        // The first stored value wins, because its borrowed pointer may already have been handed
        // out. Replacing it would free an object that someone is using.
        return values[i];
    }
    values[i] = value;
    return value;
}

// Converts every slot not read yet, then lets the standard go. False with a Python error set.
bool MaterializeAll(PyObject* self) {
    RecordHead* head = Head(self);
    // A null source means there is nothing left to convert: the record came from a constructor or
    // has been through here before.
    if (!head->source) return true;
    // On failure the slots converted so far stay, and source and owner stay too, so a later call
    // can take up the rest.
    for (Py_ssize_t i = 0; i < head->cls->slots; ++i)
        if (!Slot(self, i)) return false;
    // The source is cleared before the owner is released, since releasing it can destroy the C++
    // record. Nested views hold references of their own, so the standard can outlive this step
    // until they are done as well. Reading slots one by one does not get here.
    head->source = nullptr;
    Py_CLEAR(head->owner);
    return true;
}

// Serves both the annotations and the type named in the constructor's error messages, so the two
// agree.
const char* TypeText(Conversion conversion) {
    switch (conversion) {
        case Conversion::Text:
            return "str";
        case Conversion::Integer:
            return "int";
        case Conversion::Double:
            return "float";
        case Conversion::Flag:
            return "bool";
        case Conversion::BarList:
            return "tuple[str, ...]";
    }
    return "object";
}

// A tuple of the items of a tuple or list, each checked: exact str for a bar list, a record of
// the nested class for nested records.
PyObject* CheckedTuple(const RecordClass& c, Py_ssize_t slot, PyObject* given) {
    // Nested records that are plain texts leave c.nested null, so their slot is checked as a tuple
    // of str, like a bar list.
    const bool nested = slot == FieldCount(c) && c.nested;
    const std::string expected =
        nested ? "a tuple of " + c.nested->name : std::string("a tuple of str");
    const char* argument = PyUnicode_AsUTF8(c.names[static_cast<std::size_t>(slot)]);
    if (!PyTuple_Check(given) && !PyList_Check(given))
        return WrongType(c.name.c_str(), argument, expected.c_str(), given);
    // Takes a snapshot of the items, so a caller who changes the list later does not change the
    // record.
    PyObject* items = PySequence_Tuple(given);
    if (!items) return nullptr;
    const Py_ssize_t n = PyTuple_GET_SIZE(items);
    PyObject* out = PyTuple_New(n);
    if (!out) {
        Py_DECREF(items);
        return nullptr;
    }
    for (Py_ssize_t i = 0; i < n; ++i) {
        PyObject* item = PyTuple_GET_ITEM(items, i);
        PyObject* kept = nullptr;
        // Record types cannot be subclassed, so the exact type test loses nothing. A str of a
        // subclass is copied to a plain str, which keeps extra mutable state out of the record.
        if (nested ? Py_IS_TYPE(item, c.nested->type) : PyUnicode_Check(item) != 0)
            kept = nested ? (Py_INCREF(item), item) : PyUnicode_FromObject(item);
        else
            WrongType(c.name.c_str(), argument, expected.c_str(), item);
        // WrongType leaves kept null, so a wrong item and a failed copy both end here with their
        // error already set.
        if (!kept) {
            Py_DECREF(out);
            Py_DECREF(items);
            return nullptr;
        }
        PyTuple_SET_ITEM(out, i, kept);
    }
    Py_DECREF(items);
    return out;
}

// The value a constructor keeps for a slot: of the slot's own type, as a record read from a file
// would hold it, so that records stay immutable all the way down.
PyObject* Checked(const RecordClass& c, Py_ssize_t slot, PyObject* given) {
    // Every successful path returns a new reference, which RecordNew stores without another
    // increment.
    if (slot == FieldCount(c)) return CheckedTuple(c, slot, given);
    const Conversion conversion = c.fields[static_cast<std::size_t>(slot)]->conversion;
    const char* argument = c.fields[static_cast<std::size_t>(slot)]->name;
    switch (conversion) {
        case Conversion::Text:
            if (PyUnicode_Check(given)) return PyUnicode_FromObject(given);
            break;
        case Conversion::Integer:
            // A bool is an int in Python, so True has to be refused explicitly here, or an integer
            // field would accept it.
            if (PyLong_Check(given) && !PyBool_Check(given)) return PyNumber_Index(given);
            break;
        case Conversion::Flag:
            if (PyBool_Check(given)) {
                Py_INCREF(given);
                return given;
            }
            break;
        case Conversion::Double:
            if (PyFloat_Check(given) || (PyLong_Check(given) && !PyBool_Check(given))) {
                const double real = PyFloat_AsDouble(given);
                // -1.0 is both a legal value and the error signal, so only a pending exception
                // tells them apart; an int too large for a double fails this way.
                if (real == -1.0 && PyErr_Occurred()) return nullptr;
                // An int is accepted but stored as a float: 3 is kept as 3.0, the type a loaded
                // record would give.
                return PyFloat_FromDouble(real);
            }
            break;
        case Conversion::BarList:
            return CheckedTuple(c, slot, given);
    }
    return WrongType(c.name.c_str(), argument, TypeText(conversion), given);
}

// --- The base class ------------------------------------------------------------------------

PyObject* BaseNew(PyTypeObject* type, PyObject*, PyObject*) {
    PyErr_Format(PyExc_TypeError, "cannot create '%s' instances: use one of its record classes",
                 type->tp_name);
    return nullptr;
}

PyObject* RecordRepr(PyObject* self) {
    const RecordClass* c = ClassOfObject(self);
    if (!c) return PyObject_Repr(reinterpret_cast<PyObject*>(Py_TYPE(self)));
    // From here on each slot is filled, so the loop can read Values directly with no null checks.
    // The comparison, hash, dict and pickle functions rely on the same step.
    if (!MaterializeAll(self)) return nullptr;
    PyObject* parts = PyList_New(0);
    if (!parts) return nullptr;
    for (Py_ssize_t i = 0; i < c->slots; ++i) {
        PyObject* part =
            PyUnicode_FromFormat("%U=%R", c->names[static_cast<std::size_t>(i)], Values(self)[i]);
        if (!part || PyList_Append(parts, part) != 0) {
            Py_XDECREF(part);
            Py_DECREF(parts);
            return nullptr;
        }
        Py_DECREF(part);
    }
    PyObject* separator = PyUnicode_FromString(", ");
    PyObject* joined = separator ? PyUnicode_Join(separator, parts) : nullptr;
    Py_XDECREF(separator);
    Py_DECREF(parts);
    if (!joined) return nullptr;
    PyObject* repr = PyUnicode_FromFormat("%s(%U)", c->name.c_str(), joined);
    Py_DECREF(joined);
    return repr;
}

PyObject* RecordCompare(PyObject* a, PyObject* b, int op) {
    // For two different types both sides decline, and Python falls back to identity: == gives
    // False and != gives True. Ordering operators are declined too and raise a TypeError.
    if ((op != Py_EQ && op != Py_NE) || Py_TYPE(a) != Py_TYPE(b)) Py_RETURN_NOTIMPLEMENTED;
    const RecordClass* c = ClassOfObject(a);
    if (!c) Py_RETURN_NOTIMPLEMENTED;
    if (!MaterializeAll(a) || !MaterializeAll(b)) return nullptr;
    bool equal = true;
    for (Py_ssize_t i = 0; i < c->slots && equal; ++i) {
        // This call treats identical objects as equal without comparing them, so a record equals
        // itself even when it holds a NaN.
        const int same = PyObject_RichCompareBool(Values(a)[i], Values(b)[i], Py_EQ);
        if (same < 0) return nullptr;
        equal = same == 1;
    }
    // Covers both operators at once: for != on differing records both sides are false, so the
    // result is True; for == on them it is true against false, so the result is False.
    return PyBool_FromLong((op == Py_EQ) == equal);
}

PyObject* ValuesTuple(PyObject* self, const RecordClass& c) {
    if (!MaterializeAll(self)) return nullptr;
    PyObject* tuple = PyTuple_New(c.slots);
    if (!tuple) return nullptr;
    for (Py_ssize_t i = 0; i < c.slots; ++i) {
        // PyTuple_SET_ITEM takes over a reference while the record keeps its own, hence the
        // increment.
        Py_INCREF(Values(self)[i]);
        PyTuple_SET_ITEM(tuple, i, Values(self)[i]);
    }
    return tuple;
}

Py_hash_t RecordHash(PyObject* self) {
    const RecordClass* c = ClassOfObject(self);
    if (!c) return PyObject_HashNotImplemented(self);
    // Hashes the same values that RecordCompare compares, so equal records have equal hashes. The
    // class is not part of the hash, so records of two classes may collide, which is allowed
    // because they still compare unequal.
    PyObject* tuple = ValuesTuple(self, *c);
    if (!tuple) return -1;
    const Py_hash_t hash = PyObject_Hash(tuple);
    Py_DECREF(tuple);
    return hash;
}

PyObject* ToDict(PyObject* self, PyObject* = nullptr) {
    const RecordClass* c = ClassOfObject(self);
    if (!c) return PyDict_New();
    if (!MaterializeAll(self)) return nullptr;
    PyObject* dict = PyDict_New();
    if (!dict) return nullptr;
    for (Py_ssize_t i = 0; i < c->slots; ++i) {
        PyObject* value = Values(self)[i];
        PyObject* plain = nullptr;
        // Only nested record objects need converting, by calling ToDict again for each. Nested
        // texts and bar lists are already tuples of str and are shared as they are.
        if (i == FieldCount(*c) && c->nested) {
            const Py_ssize_t n = PyTuple_GET_SIZE(value);
            plain = PyTuple_New(n);
            for (Py_ssize_t j = 0; plain && j < n; ++j) {
                PyObject* item = ToDict(PyTuple_GET_ITEM(value, j));
                if (!item) Py_CLEAR(plain);
                if (plain) PyTuple_SET_ITEM(plain, j, item);
            }
        } else {
            Py_INCREF(value);
            plain = value;
        }
        if (!plain || PyDict_SetItem(dict, c->names[static_cast<std::size_t>(i)], plain) != 0) {
            Py_XDECREF(plain);
            Py_DECREF(dict);
            return nullptr;
        }
        Py_DECREF(plain);
    }
    return dict;
}

PyObject* Reduce(PyObject* self, PyObject*) {
    const RecordClass* c = ClassOfObject(self);
    if (!c) {
        PyErr_SetString(PyExc_TypeError, "not a record of a record class");
        return nullptr;
    }
    PyObject* values = ValuesTuple(self, *c);
    if (!values) return nullptr;
    // Unpickling calls the type with these values in slot order, so they pass through RecordNew
    // and its checks again. "N" hands over the reference to the tuple, while "O" takes a new one
    // to the type.
    return Py_BuildValue("(ON)", reinterpret_cast<PyObject*>(Py_TYPE(self)), values);
}

PyMethodDef g_baseMethods[] = {
    {"to_dict", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&ToDict)), METH_NOARGS,
     "to_dict(self) -> dict[str, object]\n\nThe fields as a plain dict in field order, each value "
     "of its field's type (a tuple of str for a bar list); nested records as a tuple of their "
     "dicts."},
    {"__reduce__", reinterpret_cast<PyCFunction>(reinterpret_cast<void (*)()>(&Reduce)),
     METH_NOARGS, "__reduce__(self) -> tuple[object, ...]\n\nPickles the record by its values."},
    {nullptr, nullptr, 0, nullptr}};

// Record classes inherit repr, comparison and hash from here. Python inherits comparison and hash
// only as a pair, so a class that defined one of them itself would lose the other.
PyType_Slot g_baseSlots[] = {
    {Py_tp_new, reinterpret_cast<void*>(&BaseNew)},
    {Py_tp_repr, reinterpret_cast<void*>(&RecordRepr)},
    {Py_tp_richcompare, reinterpret_cast<void*>(&RecordCompare)},
    {Py_tp_hash, reinterpret_cast<void*>(&RecordHash)},
    {Py_tp_methods, g_baseMethods},
    {Py_tp_doc,
     const_cast<char*>("The base of every record class: immutable, compared and hashed by value, "
                       "printed with its field names.")},
    {0, nullptr}};

// The base adds no storage; header and slots come with the derived types. It has to allow
// subclassing for those to be built, and it is marked immutable so that Python code cannot set
// attributes on it.
PyType_Spec g_baseSpec = {"cadxmlcfg.records.Record", static_cast<int>(sizeof(PyObject)), 0,
                          Py_TPFLAGS_DEFAULT | Py_TPFLAGS_BASETYPE | Py_TPFLAGS_IMMUTABLETYPE,
                          g_baseSlots};

// --- A record class ------------------------------------------------------------------------

Py_ssize_t SlotNamed(const RecordClass& c, PyObject* name) {
    // Returns -1 for a name that is no slot or no str, which RecordNew reports as an unexpected
    // keyword.
    if (!PyUnicode_Check(name)) return -1;
    for (Py_ssize_t i = 0; i < c.slots; ++i)
        if (PyUnicode_Compare(name, c.names[static_cast<std::size_t>(i)]) == 0) return i;
    return -1;
}

PyObject* RecordNew(PyTypeObject* type, PyObject* args, PyObject* kwargs) {
    const RecordClass* found = nullptr;
    for (const RecordClass& c : g_classes)
        if (c.type == type) found = &c;
    if (!found) return BaseNew(type, args, kwargs);
    const RecordClass& c = *found;
    const Py_ssize_t given = PyTuple_GET_SIZE(args);
    if (given > c.slots) {
        PyErr_Format(PyExc_TypeError, "%s() takes at most %zd arguments (%zd given)",
                     c.name.c_str(), c.slots, given);
        return nullptr;
    }
    // Holds borrowed references: args and kwargs keep the objects alive for the whole call. An
    // entry still null after both loops means the argument was left out.
    std::vector<PyObject*> in(static_cast<std::size_t>(c.slots), nullptr);
    for (Py_ssize_t i = 0; i < given; ++i)
        in[static_cast<std::size_t>(i)] = PyTuple_GET_ITEM(args, i);
    if (kwargs) {
        PyObject *key, *value;
        Py_ssize_t at = 0;
        while (PyDict_Next(kwargs, &at, &key, &value)) {
            const Py_ssize_t slot = SlotNamed(c, key);
            if (slot < 0) {
                PyErr_Format(PyExc_TypeError, "%s() got an unexpected keyword argument '%S'",
                             c.name.c_str(), key);
                return nullptr;
            }
            // Catches a slot given twice: with two positional arguments, slots 0 and 1 are filled,
            // and a keyword naming slot 0 is refused.
            if (in[static_cast<std::size_t>(slot)]) {
                PyErr_Format(PyExc_TypeError, "%s() got multiple values for argument '%S'",
                             c.name.c_str(), key);
                return nullptr;
            }
            in[static_cast<std::size_t>(slot)] = value;
        }
    }
    PyObject* self = type->tp_alloc(type, 0);
    if (!self) return nullptr;
    // Owner and source stay null from the zeroed allocation, so MaterializeAll finds nothing to do
    // on this record.
    Head(self)->cls = &c;
    for (Py_ssize_t i = 0; i < c.slots; ++i) {
        PyObject* given = in[static_cast<std::size_t>(i)];
        PyObject* value = given ? Checked(c, i, given) : c.defaults[static_cast<std::size_t>(i)];
        if (!value) {
            // Slots not reached yet are null, and RecordDealloc skips them, so a half-built record
            // can be released here.
            Py_DECREF(self);
            return nullptr;
        }
        // Checked returns a new reference, but a default is borrowed from the class and shared by
        // its records, so it needs one of its own.
        if (!given) Py_INCREF(value);
        Values(self)[i] = value;
    }
    return self;
}

void RecordDealloc(PyObject* self) {
    PyTypeObject* type = Py_TYPE(self);
    // The count is worked back from the size MakeType gave the type: with 8-byte pointers and 5
    // slots, 40 bytes follow the header, and 40 / 8 is 5. Changing one formula means changing the
    // other.
    const Py_ssize_t slots =
        (type->tp_basicsize - kValuesAt) / static_cast<Py_ssize_t>(sizeof(PyObject*));
    for (Py_ssize_t i = 0; i < slots; ++i) Py_XDECREF(Values(self)[i]);
    Py_XDECREF(Head(self)->owner);
    // An instance of a heap type holds a reference to its type. The type is needed to free the
    // memory, so its reference goes last.
    type->tp_free(self);
    Py_DECREF(type);
}

// The find-one lookups among a record's nested records, one method each.
PyObject* FindAmong(PyObject* self, std::size_t n, PyObject* const* args, Py_ssize_t nargs) {
    const RecordClass* c = ClassOfObject(self);
    // The same n-th function serves every class, so the class of self decides which lookup it
    // stands for.
    if (!c || n >= c->lookups.size()) Py_RETURN_NONE;
    const NestedLookup& l = c->lookups[n];
    if (nargs != 1) {
        PyErr_Format(PyExc_TypeError, "%s() takes exactly one argument (%zd given)", l.name.c_str(),
                     nargs);
        return nullptr;
    }
    if (!PyUnicode_Check(args[0])) return WrongType(l.name.c_str(), "key", "str", args[0]);
    std::string key, text;
    if (!Utf8Of(args[0], key)) return nullptr;
    const CComString wanted(key);
    // Lookups are added only to classes with nested records, so this slot exists and holds a tuple
    // of records.
    PyObject* nested = Slot(self, FieldCount(*c));
    if (!nested) return nullptr;
    PyObject* found = nullptr;
    for (Py_ssize_t i = 0; i < PyTuple_GET_SIZE(nested); ++i) {
        PyObject* item = PyTuple_GET_ITEM(nested, i);
        // Converts just the field being compared; the other slots of a nested view stay unread.
        PyObject* value = Slot(item, l.slot);
        if (!value) return nullptr;
        if (!Utf8Of(value, text)) {
            // A value that cannot be given as UTF-8 counts as no match: the error is cleared and
            // the search goes on. The same failure in the key is reported to the caller instead.
            PyErr_Clear();
            continue;
        }
        const bool match = l.lookup->compare == Compare::Exact
                               ? text == key
                               : CComString(text).CompareNoCase(wanted) == 0;
        if (!match) continue;
        found = item;
        // With matches at positions 1 and 3, a first-match lookup stops at 1, while a last-match
        // lookup runs on and ends with 3.
        if (l.lookup->match == Match::First) break;
    }
    if (!found) Py_RETURN_NONE;
    // The item was borrowed from the nested tuple, so the caller needs a reference of its own.
    Py_INCREF(found);
    return found;
}

PyObject* GetSlot(PyObject* self, void* slot) {
    // The slot number travels in the getter's closure pointer, where MakeType put it, so one
    // getter serves every field of every class.
    PyObject* value = Slot(self, static_cast<Py_ssize_t>(reinterpret_cast<std::intptr_t>(slot)));
    Py_XINCREF(value);
    return value;
}

// A method table entry has no room for user data, so the lookup's index must be part of the
// function itself. Hence one function per index, up to kMaxLookups.
const std::array<PyCFunction, kMaxLookups> g_find = IndexedMethods<&FindAmong>();

// --- Building the classes ------------------------------------------------------------------

bool SameShape(const LevelDescription& a, const LevelDescription& b) {
    // Compares type, field names, conversions and the nested field's name, but not keys or forms.
    // The two layouts of a switched file may read a field from different places and still share a
    // class.
    if (std::strcmp(a.type, b.type) != 0 || a.fields.size() != b.fields.size()) return false;
    for (std::size_t i = 0; i < a.fields.size(); ++i)
        if (std::strcmp(a.fields[i].name, b.fields[i].name) != 0 ||
            a.fields[i].conversion != b.fields[i].conversion)
            return false;
    const bool nestsA = a.nesting != LevelDescription::Nesting::None;
    const bool nestsB = b.nesting != LevelDescription::Nesting::None;
    return nestsA == nestsB && (!nestsA || std::strcmp(a.nestedField ? a.nestedField : "",
                                                       b.nestedField ? b.nestedField : "") == 0);
}

bool NameTaken(const std::string& name) {
    // "Record" is reserved for the base class, which is in the module under that name.
    if (name == "Record") return true;
    for (const RecordClass& c : g_classes)
        if (c.name == name) return true;
    return false;
}

// The part of the record type after "::" ("LayerItem"), or the noun for a record that is no
// member class ("member" -> "Member"); when an earlier class has that name, the definition
// class's name without its "C" and "Def" goes in front, a word they share once
// ("GisLayerItem", "LayerToEntItem").
std::string UniqueName(const LevelDescription& level, const FileDescription& file) {
    const std::string type = level.type;
    const std::size_t colons = type.rfind("::");
    const std::string base =
        colons == std::string::npos ? ClassName(level.noun) : type.substr(colons + 2);
    if (!NameTaken(base)) return base;
    // "CGisLayerDef" loses its C because a capital follows, and then its Def, leaving "GisLayer".
    // A name such as "Color" keeps its C.
    std::string prefix = file.className;
    if (prefix.size() > 1 && prefix[0] == 'C' &&
        std::isupper(static_cast<unsigned char>(prefix[1])))
        prefix.erase(0, 1);
    if (prefix.size() > 3 && prefix.compare(prefix.size() - 3, 3, "Def") == 0)
        prefix.erase(prefix.size() - 3);
    // A word both ends the prefix and starts the name once: "GisLayer" + "LayerItem".
    std::string joined = prefix + base;
    for (std::size_t k = std::min(prefix.size(), base.size()); k > 0; --k)
        if (prefix.compare(prefix.size() - k, k, base, 0, k) == 0 &&
            std::isupper(static_cast<unsigned char>(base[0])) &&
            (k == base.size() || std::isupper(static_cast<unsigned char>(base[k])))) {
            joined = prefix + base.substr(k);
            break;
        }
    std::string name = joined;
    // If the joined name is taken as well, a number starting at 2 is added until it is free.
    for (int i = 2; NameTaken(name); ++i) name = joined + std::to_string(i);
    return name;
}

RecordClass* Register(const LevelDescription& level, const FileDescription& file) {
    for (RecordClass& c : g_classes)
        if (SameShape(*c.level, level)) {
            // The extra entry lets RecordClassOf find the shared class by this level's address
            // too.
            g_levels.emplace_back(&level, &c);
            return &c;
        }
    g_classes.emplace_back();
    RecordClass& c = g_classes.back();
    c.level = &level;
    c.name = UniqueName(level, file);
    // Only the first file to bring a shape is noted, so each class has one entry here and
    // InitRecords builds its type once.
    g_from.emplace_back(&c, &file);
    for (const FieldDescription& f : level.fields) c.fields.push_back(&f);
    c.slots = FieldCount(c);
    // The level is entered before its nested levels are visited, and the reference c survives the
    // classes that this recursion adds.
    g_levels.emplace_back(&level, &c);
    if (level.nesting != LevelDescription::Nesting::None && level.nested && level.nestedField) {
        c.nestedField = level.nestedField;
        // The nested records take the slot after the last field, so their slot number equals
        // FieldCount, which the code elsewhere tests for.
        c.slots += 1;
        // Nested records that are one text each (a subject's members) are that text, as cadcfg
        // shows them.
        if (level.nested->fields.size() == 1 &&
            std::strcmp(level.nested->type, "CComString") == 0) {
            c.nestedText = &level.nested->fields.front();
            return &c;
        }
        c.nested = Register(*level.nested, file);
        // Both layouts of a switched file must give records of one class.
        if (level.nestedWhenSwitched && Register(*level.nestedWhenSwitched, file) != c.nested)
            return nullptr;
    }
    return &c;
}

std::string FormText(Form form) {
    switch (form) {
        case Form::Attribute:
            return "attribute";
        case Form::ChildElement:
            return "child element";
        case Form::BySwitch:
            return "attribute when the root's IsAttr is on, else child element";
    }
    return "key";
}

// A text field whose words the tools know is typed as those words or any text, so that a type
// checker offers them; numbers are typed as numbers, their ranges being more than a list.
std::string Annotation(const RecordClass& c, Py_ssize_t slot) {
    // Uses the nested class's name only, because its type object may not exist yet when the outer
    // class is built.
    if (slot == FieldCount(c)) return "tuple[" + (c.nested ? c.nested->name : "str") + ", ...]";
    const FieldDescription& f = *c.fields[static_cast<std::size_t>(slot)];
    const bool words = f.conversion == Conversion::Text || f.conversion == Conversion::BarList;
    if (!f.values || f.values->terms.empty() || !words) return TypeText(f.conversion);
    // For the terms On and Off a text field gets "Literal['On', 'Off'] | str", and a bar list gets
    // "tuple[Literal['On', 'Off'] | str, ...]".
    std::string literal = "Literal[";
    for (std::size_t i = 0; i < f.values->terms.size(); ++i)
        literal += (i ? ", '" : "'") + std::string(f.values->terms[i].value) + "'";
    literal += "] | str";
    return f.conversion == Conversion::BarList ? "tuple[" + literal + ", ...]" : literal;
}

bool SetClassAttribute(PyTypeObject* type, const char* name, PyObject* value) {
    if (!value) return false;
    // Writes to the type's dict directly because the types are immutable and refuse ordinary
    // attribute setting. PyType_Modified then discards cached lookups. The reference to value is
    // used up whether or not this succeeds.
    const int rc = PyDict_SetItemString(type->tp_dict, name, value);
    Py_DECREF(value);
    PyType_Modified(type);
    return rc == 0;
}

// The class's defaults, read as the file's reader reads an absent key: a fresh record of the
// level given each field's default text.
bool MakeDefaults(RecordClass& c) {
    void* record = c.level->create ? c.level->create() : nullptr;
    for (const FieldDescription* f : c.fields) {
        PyObject* value = nullptr;
        if (record) {
            // The text goes through the field's own assign and is read back, so a default text of
            // "1" in an integer field yields the int 1.
            f->assign(record, CComString(f->defaultText ? f->defaultText : ""));
            value = ValueObject(f->value(record));
        } else {
            FieldValue empty;
            empty.conversion = f->conversion;
            value = ValueObject(empty);
        }
        // Leaves the loop instead of returning, so that the record is still destroyed; the size
        // check below then reports the failure.
        if (!value) break;
        c.defaults.push_back(value);
    }
    if (record) c.level->destroy(record);
    if (c.defaults.size() != c.fields.size()) return false;
    if (c.nested || c.nestedText) {
        PyObject* empty = PyTuple_New(0);
        if (!empty) return false;
        c.defaults.push_back(empty);
    }
    return true;
}

bool MakeType(RecordClass& c, const FileDescription& file, PyObject* module) {
    g_storage.emplace_back();
    ClassStorage& s = g_storage.back();
    s.qualified = "cadxmlcfg.records." + c.name;
    for (Py_ssize_t i = 0; i < c.slots; ++i) {
        const char* name =
            i < FieldCount(c) ? c.fields[static_cast<std::size_t>(i)]->name : c.nestedField;
        PyObject* str = PyUnicode_InternFromString(name);
        if (!str) return false;
        // The class keeps these references for good, because the getter table points at the UTF-8
        // text cached inside the strings.
        c.names.push_back(str);
    }
    if (!MakeDefaults(c)) return false;

    // The doc: the constructor's signature, then where each field comes from.
    std::string signature = c.name + "(";
    std::string fields;
    for (Py_ssize_t i = 0; i < c.slots; ++i) {
        PyObject* defaultRepr = PyObject_Repr(c.defaults[static_cast<std::size_t>(i)]);
        if (!defaultRepr) return false;
        const std::string name = PyUnicode_AsUTF8(c.names[static_cast<std::size_t>(i)]);
        signature += (i ? ", " : "") + name + ": " + Annotation(c, i) + " = " +
                     PyUnicode_AsUTF8(defaultRepr);
        Py_DECREF(defaultRepr);
        std::string doc;
        if (i < FieldCount(c)) {
            const FieldDescription& f = *c.fields[static_cast<std::size_t>(i)];
            doc = Annotation(c, i) + ": " + FormText(f.form) + " " + f.key;
            if (f.defaultText && *f.defaultText)
                doc += std::string(", read as '") + f.defaultText + "' when absent";
            // The other layout of a switched file reads the field from a key of its own.
            for (const auto& level : g_levels) {
                if (level.second != &c || level.first == c.level) continue;
                // The index fits the other level too, since levels share a class only when
                // SameShape found the same fields in the same order.
                const FieldDescription& other = level.first->fields[static_cast<std::size_t>(i)];
                if (other.form != f.form || std::strcmp(other.key, f.key) != 0)
                    doc +=
                        "; when the root's IsAttr is on: " + FormText(other.form) + " " + other.key;
            }
        } else {
            doc = Annotation(c, i) + ": the nested records (" + c.level->nested->noun + ")";
            if (c.level->nesting == LevelDescription::Nesting::Container && c.level->container)
                doc += std::string(" inside the child element ") + c.level->container;
        }
        fields += "\n  " + name + " -- " + doc;
        s.memberDocs.push_back(doc);
    }
    s.doc = signature + ")\n\nOne " + c.level->noun + " of " + file.fileName + " (" +
            c.level->type + "), immutable. Fields:" + fields;
    // Runs as a loop of its own, once memberDocs is complete: pushing another string could move
    // the earlier ones and leave the c_str pointers dangling.
    for (Py_ssize_t i = 0; i < c.slots; ++i)
        s.members.push_back({PyUnicode_AsUTF8(c.names[static_cast<std::size_t>(i)]), &GetSlot,
                             nullptr, s.memberDocs[static_cast<std::size_t>(i)].c_str(),
                             reinterpret_cast<void*>(static_cast<std::intptr_t>(i))});
    s.members.push_back({nullptr, nullptr, nullptr, nullptr, nullptr});
    // The table points into c.lookups, so no lookup may be added or renamed once the type is
    // built. Position i here must match g_find[i], which looks up c.lookups[i].
    for (std::size_t i = 0; i < c.lookups.size(); ++i)
        s.methods.push_back(
            {c.lookups[i].name.c_str(), g_find[i], METH_FASTCALL, c.lookups[i].doc.c_str()});
    s.methods.push_back({nullptr, nullptr, 0, nullptr});

    PyType_Slot slots[] = {{Py_tp_new, reinterpret_cast<void*>(&RecordNew)},
                           {Py_tp_dealloc, reinterpret_cast<void*>(&RecordDealloc)},
                           {Py_tp_getset, s.members.data()},
                           {Py_tp_methods, s.methods.data()},
                           {Py_tp_doc, const_cast<char*>(s.doc.c_str())},
                           {0, nullptr}};
    // The size adds one pointer per slot to the header. Leaving out the base-type flag bars
    // subclassing, which the exact type tests in RecordNew and CheckedTuple depend on.
    PyType_Spec spec = {
        s.qualified.c_str(),
        static_cast<int>(kValuesAt + c.slots * static_cast<Py_ssize_t>(sizeof(PyObject*))), 0,
        Py_TPFLAGS_DEFAULT | Py_TPFLAGS_IMMUTABLETYPE, slots};
    PyObject* type = PyType_FromSpecWithBases(&spec, reinterpret_cast<PyObject*>(g_base));
    if (!type) return false;
    c.type = reinterpret_cast<PyTypeObject*>(type);

    PyObject* names = PyTuple_New(c.slots);
    PyObject* annotations = PyDict_New();
    if (!names || !annotations) return false;
    for (Py_ssize_t i = 0; i < c.slots; ++i) {
        Py_INCREF(c.names[static_cast<std::size_t>(i)]);
        PyTuple_SET_ITEM(names, i, c.names[static_cast<std::size_t>(i)]);
        PyObject* text = PyUnicode_FromString(Annotation(c, i).c_str());
        if (!text || PyDict_SetItem(annotations, c.names[static_cast<std::size_t>(i)], text) != 0)
            return false;
        Py_DECREF(text);
    }
    // SetClassAttribute uses up one reference per call and the tuple is stored twice, so it needs
    // a second one.
    Py_INCREF(names);
    return SetClassAttribute(c.type, "_fields", names) &&
           SetClassAttribute(c.type, "__match_args__", names) &&
           SetClassAttribute(c.type, "__annotations__", annotations) &&
           PyModule_AddObjectRef(module, c.name.c_str(), type) == 0;
}

// The nested find-one lookups of a file, as methods of its record class.
bool AddNestedLookups(const FileDescription& file) {
    // The cast drops only the const that RecordClassOf adds; the elements of g_classes are
    // themselves modifiable. Files whose records share a class all add their lookups to it.
    RecordClass& c = const_cast<RecordClass&>(RecordClassOf(*file.record));
    for (const LookupDescription& lookup : file.lookups) {
        if (!lookup.nested || lookup.kind != LookupDescription::Kind::FindOne || !c.nested)
            continue;
        Py_ssize_t slot = -1;
        for (std::size_t i = 0; i < c.nested->fields.size(); ++i)
            if (std::strcmp(c.nested->fields[i]->name, lookup.field) == 0)
                slot = static_cast<Py_ssize_t>(i);
        // Skips a lookup on a field the nested class lacks, and stops at kMaxLookups because
        // g_find has no functions beyond that.
        if (slot < 0 || c.lookups.size() >= kMaxLookups) continue;
        std::string name = LookupMethodName(lookup);
        for (const NestedLookup& other : c.lookups)
            if (other.name == name) name = Snake(lookup.getter);
        c.lookups.push_back({&lookup, slot, name,
                             LookupDoc(name, lookup, c.nested->level->noun,
                                       "cadxmlcfg.records." + c.nested->name, c.nestedField)});
    }
    return true;
}

}  // namespace

bool InitRecords(PyObject* module) {
    // The base comes first, since MakeType derives every class from it.
    g_base = reinterpret_cast<PyTypeObject*>(PyType_FromSpec(&g_baseSpec));
    if (!g_base) return false;
    if (PyModule_AddObjectRef(module, "Record", reinterpret_cast<PyObject*>(g_base)) != 0)
        return false;
    for (const FileDescription* file : cadxmlcfg::Descriptions())
        if (!Register(*file->record, *file)) {
            PyErr_Format(PyExc_ImportError,
                         "the two layouts of %s give records of different shapes", file->fileName);
            return false;
        }
    // Waits until all files are registered and must finish before MakeType, which copies pointers
    // to the lookup names and docs into the method tables.
    for (const FileDescription* file : cadxmlcfg::Descriptions()) AddNestedLookups(*file);
    // Each class once, with the file it first came from.
    for (RecordClass& c : g_classes)
        for (const auto& from : g_from)
            if (from.first == &c && !MakeType(c, *from.second, module)) return false;
    return true;
}

const RecordClass& RecordClassOf(const LevelDescription& level) {
    // Matches by address, not by content, so callers must pass a level object that belongs to the
    // descriptions.
    for (const auto& entry : g_levels)
        if (entry.first == &level) return *entry.second;
    return g_classes.front();  // every level of the descriptions is registered
}

const RecordClass* RecordClassOfType(const char* type) {
    // When several classes have the same record type but different fields, the one registered
    // first is returned; nullptr means no class has that type.
    for (const RecordClass& c : g_classes)
        if (std::strcmp(c.level->type, type) == 0) return &c;
    return nullptr;
}

PyObject* NewRecord(const RecordClass& c, const void* record) {
    // With no owner the values are converted before this returns, so the caller may free the
    // record afterwards.
    return NewView(c, record, nullptr);
}

PyObject* NewRecordOf(const RecordClass& c, const void* record, PyObject* owner) {
    // The owner must keep record valid for as long as it lives, because the slots are read from it
    // later.
    return NewView(c, record, owner);
}

// Borrowed, and null until InitRecords has created the base.
PyTypeObject* RecordBase() { return g_base; }

}  // namespace cadpy

#pragma once

// The building blocks of the file descriptions: each field line names the record's member, its
// key, its form and its default, and the conversion follows from the member's type and the
// helper's name, so a description reads like the table of its file. A level takes its record
// class as a type, and its name from that type: the class is named nowhere else.

#include <cxxabi.h>

#include <cadxmlcfg/core/Description.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <typeinfo>
#include <vector>

#include "core/SplitString.h"

namespace cadxmlcfg {
namespace core {

template <class T>
struct MemberOf;
template <class R, class F>
struct MemberOf<F R::*> {
    using Record = R;
    using Type = F;
};

/// Converts the text of a key into a field of type F.
template <Conversion C, class F>
void Convert(const CComString& text, F& out) {
    if constexpr (C == Conversion::Text) {
        out = text;
    } else if constexpr (C == Conversion::Integer) {
        out = text.GetInteger();
    } else if constexpr (C == Conversion::Double) {
        out = text.GetDouble();
    } else if constexpr (C == Conversion::Flag) {
        out = text.GetBool() ? 1 : 0;
    } else {
        SplitBarList(out, text);
    }
}

template <Conversion C, class F>
FieldValue ValueOf(const F& field) {
    FieldValue v;
    v.conversion = C;
    if constexpr (C == Conversion::Text)
        v.text = &field;
    else if constexpr (C == Conversion::Integer || C == Conversion::Flag)
        v.number = field;
    else if constexpr (C == Conversion::Double)
        v.real = field;
    else
        v.list = &field;
    return v;
}

template <auto Member, Conversion C>
struct FieldAccess {
    using Record = typename MemberOf<decltype(Member)>::Record;
    static void Assign(void* r, const CComString& text) {
        Convert<C>(text, static_cast<Record*>(r)->*Member);
    }
    static FieldValue Value(const void* r) {
        return ValueOf<C>(static_cast<const Record*>(r)->*Member);
    }
    static const CComString* Text(const void* r) {
        if constexpr (C == Conversion::Text)
            return &(static_cast<const Record*>(r)->*Member);
        else
            return nullptr;
    }
};

/// The name C++ gives class T ("CLayerDef::LayerItem").
template <class T>
const char* ClassName() {
    static const std::string name = [] {
        int status = 0;
        char* demangled = abi::__cxa_demangle(typeid(T).name(), nullptr, nullptr, &status);
        std::string text = demangled ? demangled : typeid(T).name();
        std::free(demangled);
        return text;
    }();
    return name.c_str();
}

/// A field of a record of class Record: a level of that class takes no field of another.
template <class Record>
struct FieldOf : FieldDescription {};

/// One field line: the member, the key (the member's name when null), its form and default.
template <auto Member, Conversion C>
FieldOf<typename MemberOf<decltype(Member)>::Record> FieldLine(const char* name, Form form,
                                                               const char* def, const char* key) {
    using A = FieldAccess<Member, C>;
    return {{name, key ? key : name, form, C, def, &A::Assign, &A::Value, &A::Text}};
}

template <auto Member>
auto Text(const char* name, Form form, const char* def = "", const char* key = nullptr) {
    return FieldLine<Member, Conversion::Text>(name, form, def, key);
}
template <auto Member>
auto Integer(const char* name, Form form, const char* def = "", const char* key = nullptr) {
    return FieldLine<Member, Conversion::Integer>(name, form, def, key);
}
template <auto Member>
auto Double(const char* name, Form form, const char* def = "", const char* key = nullptr) {
    return FieldLine<Member, Conversion::Double>(name, form, def, key);
}
template <auto Member>
auto Flag(const char* name, Form form, const char* def = "", const char* key = nullptr) {
    return FieldLine<Member, Conversion::Flag>(name, form, def, key);
}
template <auto Member>
auto BarList(const char* name, Form form, const char* def = "", const char* key = nullptr) {
    return FieldLine<Member, Conversion::BarList>(name, form, def, key);
}

/// A field line whose values mean something to the tools, as values says.
template <class Record>
FieldOf<Record> Means(FieldOf<Record> field, const ValueDescription& values) {
    field.values = &values;
    return field;
}

/// A level whose fields obey rules together.
inline LevelDescription Obeying(LevelDescription level, std::vector<RecordRuleDescription> rules) {
    level.rules = std::move(rules);
    return level;
}

/// A nested record that is one text, read from a key of its element: a member of a list.
struct SelfText {
    static void Assign(void* r, const CComString& text) { *static_cast<CComString*>(r) = text; }
    static FieldValue Value(const void* r) {
        return ValueOf<Conversion::Text>(*static_cast<const CComString*>(r));
    }
    static const CComString* Text(const void* r) { return static_cast<const CComString*>(r); }
};
inline FieldOf<CComString> Itself(const char* key, Form form) {
    return {{key, key, form, Conversion::Text, "", &SelfText::Assign, &SelfText::Value,
             &SelfText::Text}};
}

/// The nested records of a level: the member that holds them and the level they are read as.
template <auto Member>
struct NestedAccess {
    using Record = typename MemberOf<decltype(Member)>::Record;
    static std::size_t Count(const void* r) {
        return (static_cast<const Record*>(r)->*Member).size();
    }
    static const void* At(const void* r, std::size_t i) {
        return &(static_cast<const Record*>(r)->*Member)[i];
    }
    static void* Append(void* r) {
        auto& list = static_cast<Record*>(r)->*Member;
        list.emplace_back();
        return &list.back();
    }
};

/// A level of records of class Record, with no nested records.
template <class Record>
LevelDescription Level(const char* noun, std::vector<FieldOf<Record>> fields) {
    LevelDescription level;
    level.noun = noun;
    level.type = ClassName<Record>();
    level.recordClass = &typeid(Record);
    level.fields.assign(fields.begin(), fields.end());
    level.create = []() -> void* { return new Record(); };
    level.destroy = [](void* r) { delete static_cast<Record*>(r); };
    return level;
}

/// A level whose records hold nested records in Member: one per element child of the record
/// element, or, with a container name, one per element child of its first child of that name.
template <auto Member>
LevelDescription Nesting(const char* noun,
                         std::vector<FieldOf<typename NestedAccess<Member>::Record>> fields,
                         const char* nestedField, const LevelDescription* nested,
                         const char* container = nullptr,
                         const LevelDescription* nestedWhenSwitched = nullptr) {
    using Record = typename NestedAccess<Member>::Record;
    LevelDescription level = Level<Record>(noun, std::move(fields));
    level.nesting =
        container ? LevelDescription::Nesting::Container : LevelDescription::Nesting::Children;
    level.container = container;
    level.nestedField = nestedField;
    level.nested = nested;
    level.nestedWhenSwitched = nestedWhenSwitched;
    level.nestedCount = &NestedAccess<Member>::Count;
    level.nestedAt = &NestedAccess<Member>::At;
    level.nestedAppend = &NestedAccess<Member>::Append;
    return level;
}

// Lookup lines.
inline LookupDescription FindOne(const char* getter, const char* field, Compare compare,
                                 Match match = Match::First) {
    return {getter, LookupDescription::Kind::FindOne, false, field, compare, match, nullptr};
}
inline LookupDescription FindNested(const char* getter, const char* field, Compare compare,
                                    Match match = Match::First) {
    return {getter, LookupDescription::Kind::FindOne, true, field, compare, match, nullptr};
}
inline LookupDescription Listing(const char* getter, const char* field) {
    return {
        getter, LookupDescription::Kind::Listing, false, field, Compare::IgnoreCase, Match::First,
        nullptr};
}
inline LookupDescription Group(const char* getter, const char* field, const char* valueField,
                               Compare compare) {
    return {getter,    LookupDescription::Kind::Group, false, field, compare, Match::First,
            valueField};
}

}  // namespace core
}  // namespace cadxmlcfg

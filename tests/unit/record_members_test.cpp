// Each record class and the level that describes it are held together: every member of the
// class is written by exactly one field of each level of that class, or holds the level's nested
// records; no field writes another's member; and where a record a host constructs starts other
// than a record read without the key, the table below says so. The members are enumerated from
// the class itself (its aggregate initialisation and structured bindings), never restated.

#include <cxxabi.h>
#include <gtest/gtest.h>

#include <cadxmlcfg/cadxmlcfg.h>

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <type_traits>
#include <typeinfo>
#include <utility>
#include <vector>

namespace {

using cadxmlcfg::FieldDescription;
using cadxmlcfg::LevelDescription;

// --- The members of an aggregate, from its type ---------------------------------------------

// Converts to any type, so that a class initialised from N of them takes N members.
struct AnyValue {
    template <class T>
    operator T() const;
};
template <std::size_t>
using Any = AnyValue;

template <class R, class Indices, class = void>
struct InitialisedBy : std::false_type {};
template <class R, std::size_t... I>
struct InitialisedBy<R, std::index_sequence<I...>, std::void_t<decltype(R{Any<I>{}...})>>
    : std::true_type {};

// An aggregate takes at most as many initialisers as it has members.
template <class R, std::size_t N = 0>
constexpr std::size_t MemberCount() {
    if constexpr (InitialisedBy<R, std::make_index_sequence<N + 1>>::value)
        return MemberCount<R, N + 1>();
    else
        return N;
}

template <class Visit, class... M>
void Each(Visit& visit, M&... members) {
    (visit(members), ...);
}

// Calls visit with each member of r, in declaration order.
template <class R, class Visit>
void ForEachMember(R& r, Visit&& visit) {
    static_assert(std::is_aggregate_v<R>, "a record class is an aggregate");
    constexpr std::size_t n = MemberCount<R>();
    static_assert(n >= 1 && n <= 16, "bind the members of a record class of this size here");
    if constexpr (n == 1) {
        auto& [a] = r;
        Each(visit, a);
    } else if constexpr (n == 2) {
        auto& [a, b] = r;
        Each(visit, a, b);
    } else if constexpr (n == 3) {
        auto& [a, b, c] = r;
        Each(visit, a, b, c);
    } else if constexpr (n == 4) {
        auto& [a, b, c, d] = r;
        Each(visit, a, b, c, d);
    } else if constexpr (n == 5) {
        auto& [a, b, c, d, e] = r;
        Each(visit, a, b, c, d, e);
    } else if constexpr (n == 6) {
        auto& [a, b, c, d, e, f] = r;
        Each(visit, a, b, c, d, e, f);
    } else if constexpr (n == 7) {
        auto& [a, b, c, d, e, f, g] = r;
        Each(visit, a, b, c, d, e, f, g);
    } else if constexpr (n == 8) {
        auto& [a, b, c, d, e, f, g, h] = r;
        Each(visit, a, b, c, d, e, f, g, h);
    } else if constexpr (n == 9) {
        auto& [a, b, c, d, e, f, g, h, i] = r;
        Each(visit, a, b, c, d, e, f, g, h, i);
    } else if constexpr (n == 10) {
        auto& [a, b, c, d, e, f, g, h, i, j] = r;
        Each(visit, a, b, c, d, e, f, g, h, i, j);
    } else if constexpr (n == 11) {
        auto& [a, b, c, d, e, f, g, h, i, j, k] = r;
        Each(visit, a, b, c, d, e, f, g, h, i, j, k);
    } else if constexpr (n == 12) {
        auto& [a, b, c, d, e, f, g, h, i, j, k, l] = r;
        Each(visit, a, b, c, d, e, f, g, h, i, j, k, l);
    } else if constexpr (n == 13) {
        auto& [a, b, c, d, e, f, g, h, i, j, k, l, m] = r;
        Each(visit, a, b, c, d, e, f, g, h, i, j, k, l, m);
    } else if constexpr (n == 14) {
        auto& [a, b, c, d, e, f, g, h, i, j, k, l, m, o] = r;
        Each(visit, a, b, c, d, e, f, g, h, i, j, k, l, m, o);
    } else if constexpr (n == 15) {
        auto& [a, b, c, d, e, f, g, h, i, j, k, l, m, o, p] = r;
        Each(visit, a, b, c, d, e, f, g, h, i, j, k, l, m, o, p);
    } else {
        auto& [a, b, c, d, e, f, g, h, i, j, k, l, m, o, p, q] = r;
        Each(visit, a, b, c, d, e, f, g, h, i, j, k, l, m, o, p, q);
    }
}

std::string TypeName(const std::type_info& type) {
    int status = 0;
    char* demangled = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
    std::string name = demangled ? demangled : type.name();
    std::free(demangled);
    return name;
}

// Each member of a record, as failures name it: its place and its type.
template <class R>
std::vector<std::string> MemberNames(R& r) {
    std::vector<std::string> names;
    ForEachMember(r, [&](auto& m) {
        names.push_back("member " + std::to_string(names.size()) + " (" + TypeName(typeid(m)) +
                        ")");
    });
    return names;
}

// The bytes of each member of a record, to tell which member a write changed.
template <class R>
std::vector<std::string> MemberBytes(R& r) {
    std::vector<std::string> bytes;
    ForEachMember(
        r, [&](auto& m) { bytes.emplace_back(reinterpret_cast<const char*>(&m), sizeof m); });
    return bytes;
}

std::vector<std::size_t> Changed(const std::vector<std::string>& before,
                                 const std::vector<std::string>& after) {
    std::vector<std::size_t> changed;
    for (std::size_t i = 0; i < before.size(); ++i)
        if (before[i] != after[i]) changed.push_back(i);
    return changed;
}

template <class T>
struct ListOf : std::false_type {};
template <class T, class A>
struct ListOf<std::vector<T, A>> : std::true_type {
    using Item = T;
};
template <class T>
struct ListOf<_StringVectorImpl<T>> : std::true_type {
    using Item = T;
};

// --- Levels against their classes -------------------------------------------------------------

// A field or member, as failures name it.
std::string Where(const LevelDescription& level, const std::string& what) {
    return std::string(level.type) + " (" + level.noun + "): " + what;
}

// Fields whose record, constructed, holds a value other than the one read when the key is
// absent: the constructor's -1 or 1 marks a record never filled from a file, while the file's
// reader converts the default text of the key (the empty text: 0).
const std::set<std::string> kConstructedApart = {
    "CLayerDef::LayerItem.Color",        "CLayerDef::LayerItem.LineWidth",
    "CEntDef::EntItem.ColorIndex",       "CEntDef::EntItem.LineWidth",
    "CEntDef::EntItem.GlobeWidth",       "CEntAttrDef::AttrItem.AttrLen",
    "CLayerToEntDef::EntItem.SelectKey", "CGisEntAttrDef::AttrItem.Length",
};

struct Walk {
    std::set<const LevelDescription*> checked;
    std::set<std::string> constructedApart;
};

template <class R>
void CheckLevel(const LevelDescription& level, Walk& walk);

// The nested records of level are held by the member at index of R: check their levels with
// the class of that member's items.
template <class R>
void CheckNested(const LevelDescription& level, std::size_t index, Walk& walk) {
    R r;
    std::size_t i = 0;
    ForEachMember(r, [&](auto& m) {
        using M = std::decay_t<decltype(m)>;
        if (i++ != index) return;
        if constexpr (ListOf<M>::value) {
            using Item = typename ListOf<M>::Item;
            for (const LevelDescription* nested : {level.nested, level.nestedWhenSwitched})
                if (nested) CheckLevel<Item>(*nested, walk);
            EXPECT_EQ(cadxmlcfg::LevelOf<Item>(), level.nested)
                << Where(level, "the level of its nested records' class");
        } else {
            ADD_FAILURE() << Where(level, "nested records held by a member that is no list");
        }
    });
}

template <class R>
void CheckLevel(const LevelDescription& level, Walk& walk) {
    walk.checked.insert(&level);
    ASSERT_NE(level.recordClass, nullptr) << level.type;
    EXPECT_TRUE(*level.recordClass == typeid(R)) << Where(level, "another record class");
    ASSERT_TRUE(level.create && level.destroy) << level.type;

    if constexpr (std::is_same_v<R, CComString>) {
        // A record that is a text itself: its one field is the text.
        ASSERT_EQ(level.fields.size(), 1u) << level.type;
        CComString text;
        level.fields[0].assign(&text, "a|b");
        EXPECT_EQ(text.str(), "a|b") << Where(level, "the text itself");
        return;
    } else {
        R probe;
        const std::vector<std::string> members = MemberNames(probe);
        std::vector<std::string> owner(members.size());
        const auto own = [&](std::size_t member, const std::string& by) {
            EXPECT_EQ(owner[member], "") << Where(
                level, members[member] + " written by both " + owner[member] + " and " + by);
            owner[member] = by;
        };

        for (const FieldDescription& f : level.fields) {
            // Two texts that every conversion tells apart: "1" and "2|0" (1 and 2, true and
            // false, one item and two).
            R r;
            f.assign(&r, "1");
            const std::vector<std::string> before = MemberBytes(r);
            f.assign(&r, "2|0");
            const std::vector<std::size_t> changed = Changed(before, MemberBytes(r));
            ASSERT_EQ(changed.size(), 1u) << Where(level, std::string("field ") + f.name);
            own(changed[0], std::string("field ") + f.name);

            R constructed, read;
            f.assign(&read, f.defaultText);
            if (f.value(&constructed).Spelled() != f.value(&read).Spelled())
                walk.constructedApart.insert(std::string(level.type) + "." + f.name);
        }

        if (level.nestedAppend) {
            R r;
            const std::vector<std::string> before = MemberBytes(r);
            level.nestedAppend(&r);
            const std::vector<std::size_t> changed = Changed(before, MemberBytes(r));
            ASSERT_EQ(changed.size(), 1u) << Where(level, "its nested records");
            ASSERT_EQ(level.nestedCount(&r), 1u) << level.type;
            own(changed[0], std::string("nested records ") + level.nestedField);
            CheckNested<R>(level, changed[0], walk);
        }

        for (std::size_t i = 0; i < members.size(); ++i)
            EXPECT_NE(owner[i], "") << Where(level, members[i] + " has no field");
    }
}

template <class... Def>
struct Definitions {
    static void Check(Walk& walk) { (CheckFile<Def>(walk), ...); }
    template <class D>
    static void CheckFile(Walk& walk) {
        using Record = typename std::decay_t<decltype(std::declval<D&>().Items())>::value_type;
        const LevelDescription* level = cadxmlcfg::LevelOf<Record>();
        ASSERT_NE(level, nullptr) << typeid(Record).name();
        CheckLevel<Record>(*level, walk);
    }
};

TEST(RecordMembers, EveryMemberOfEveryRecordClassIsReadByItsDescription) {
    Walk walk;
    Definitions<CLayerDef, CEntDef, CEntAttrDef, CLayerToEntDef, CCadSubjectDef, CCmdEntIdMapDef,
                CCheckItemDef, CEntLogicDef, CGisLayerDef, CGisEntAttrDef,
                CCADtoGISDef>::Check(walk);

    // Every level of every description was reached from a definition class's records.
    std::size_t levels = 0;
    for (const cadxmlcfg::FileDescription* file : cadxmlcfg::Descriptions()) {
        EXPECT_EQ(walk.checked.count(file->record), 1u) << file->className;
        for (const LevelDescription* l = file->record; l; l = l->nested) {
            ++levels;
            if (l->nestedWhenSwitched) ++levels;
        }
    }
    EXPECT_EQ(walk.checked.size(), levels);

    EXPECT_EQ(walk.constructedApart, kConstructedApart);
}

// A record's level is found by its class, the same object the description's file holds.
TEST(RecordMembers, LevelOfAClassIsItsDescriptionsLevel) {
    const cadxmlcfg::FileDescription* layers = cadxmlcfg::FindDescription("layers");
    ASSERT_NE(layers, nullptr);
    EXPECT_EQ(cadxmlcfg::LevelOf<CLayerDef::LayerItem>(), layers->record);
    EXPECT_STREQ(layers->record->type, "CLayerDef::LayerItem");
    EXPECT_STREQ(layers->className, "CLayerDef");
    // Of two layouts, the one read with the switch off.
    const cadxmlcfg::FileDescription* attrs = cadxmlcfg::FindDescription("entity-attrs");
    ASSERT_NE(attrs, nullptr);
    EXPECT_EQ(cadxmlcfg::LevelOf<CEntAttrDef::AttrItem>(), attrs->record->nested);
    EXPECT_EQ(cadxmlcfg::LevelOf<CLayerDef>(), nullptr);
}

}  // namespace

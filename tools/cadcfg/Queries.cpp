#include "Queries.h"

#include <strings.h>

#include <cstdio>
#include <cstdlib>
#include <tuple>
#include <utility>

namespace cadcfg {

namespace {

using cadxmlcfg::Standard;

// A parameter taken by value is a key given on the command line; one taken by reference is an
// out-parameter that starts default-constructed and is printed afterwards.
template <class T>
struct Param {
    using Slot = T;
    static constexpr bool input = true;
};
template <class T>
struct Param<T&> {
    using Slot = T;
    static constexpr bool input = false;
};

template <class... Args>
constexpr std::size_t CountInputs() {
    return (std::size_t{0} + ... + (Param<Args>::input ? 1 : 0));
}

template <class Slots, std::size_t... I, class Visit>
void ForEachSlot(Slots& slots, std::index_sequence<I...>, Visit&& visit) {
    (visit(std::get<I>(slots), std::integral_constant<std::size_t, I>()), ...);
}

// The record classes that queries hand out, by the name their descriptions give them, so that a
// record reads as its level describes it.
template <class T>
struct RecordClass;
#define CADCFG_RECORD_CLASS(T)                  \
    template <>                                 \
    struct RecordClass<T> {                     \
        static constexpr const char* name = #T; \
    }
CADCFG_RECORD_CLASS(CLayerDef::LayerItem);
CADCFG_RECORD_CLASS(CEntAttrDef::AttrItem);
CADCFG_RECORD_CLASS(CGisLayerDef::LayerItem);
CADCFG_RECORD_CLASS(CGisEntAttrDef::AttrItem);
CADCFG_RECORD_CLASS(CCADtoGISDef::AttrItem);
#undef CADCFG_RECORD_CLASS

// An out-parameter as JSON: texts as strings, lists as arrays, records by their description.
Json OutJson(const CString& text) { return text.str(); }
Json OutJson(const CStringArray& texts) {
    Json array = Json::array();
    for (int i = 0; i < texts.GetSize(); ++i) array.push_back(texts[i].str());
    return array;
}
template <class Record>
Json OutJson(const Record& record) {
    const cadxmlcfg::LevelDescription* level = LevelOfClass(RecordClass<Record>::name);
    return level ? RecordJson(*level, &record) : Json();
}
template <class T, class Alloc>
Json OutJson(const std::vector<T, Alloc>& items) {
    Json array = Json::array();
    for (const T& item : items) array.push_back(OutJson(item));
    return array;
}

template <class... Args>
QueryAnswer Run(int (Standard::*query)(Args...), Standard& standard,
                const std::vector<std::string>& args, const std::vector<std::string>& names) {
    std::tuple<typename Param<Args>::Slot...> slots;
    const auto indices = std::index_sequence_for<Args...>();
    std::size_t next = 0;
    ForEachSlot(slots, indices, [&](auto& slot, auto index) {
        using Arg = std::tuple_element_t<decltype(index)::value, std::tuple<Args...>>;
        if constexpr (Param<Arg>::input) slot = CString(args.at(next++));
    });
    QueryAnswer answer;
    answer.result = std::apply([&](auto&... each) { return (standard.*query)(each...); }, slots);
    if (answer.result != 1) return answer;
    ForEachSlot(slots, indices, [&](auto& slot, auto index) {
        constexpr std::size_t i = decltype(index)::value;
        using Arg = std::tuple_element_t<i, std::tuple<Args...>>;
        if constexpr (!Param<Arg>::input) answer.out[names[i]] = OutJson(slot);
    });
    return answer;
}

template <class... Args>
constexpr std::size_t Arity(int (Standard::*)(Args...)) {
    return sizeof...(Args);
}
template <class... Args>
constexpr std::size_t Inputs(int (Standard::*)(Args...)) {
    return CountInputs<Args...>();
}

template <auto Fn>
QueryAnswer Call(Standard& standard, const std::vector<std::string>& args,
                 const std::vector<std::string>& names) {
    return Run(Fn, standard, args, names);
}

template <auto Fn>
Query Make(const char* name, std::vector<std::string> params) {
    if (params.size() != Arity(Fn)) {
        std::fprintf(stderr, "cadcfg: the query table names %zu parameters of %s, which has %zu\n",
                     params.size(), name, Arity(Fn));
        std::abort();
    }
    return {name, std::move(params), Inputs(Fn), &Call<Fn>};
}

#define CADCFG_QUERY(fn, ...) Make<&Standard::fn>(#fn, {__VA_ARGS__})

}  // namespace

const std::vector<Query>& Queries() {
    static const std::vector<Query> table = {
        CADCFG_QUERY(getAllLayerGroup, "groups"),
        CADCFG_QUERY(getLayerByGroup, "group", "layers"),
        CADCFG_QUERY(getLayerDefByName, "name", "layer"),
        CADCFG_QUERY(getLayerDefByCode, "code", "layer"),
        CADCFG_QUERY(getEntityDesByCode, "code", "des"),
        CADCFG_QUERY(getEntityCodeByDes, "des", "code"),
        CADCFG_QUERY(getCadAttrCodebyCode, "code", "attrCode"),
        CADCFG_QUERY(getEntityLayerByCode, "code", "layerName"),
        CADCFG_QUERY(getCurEntityClass, "codes"),
        CADCFG_QUERY(getEntityTypeByLayer, "layer", "codes", "descriptions"),
        CADCFG_QUERY(getEntityAttrDefByCode, "setId", "items"),
        CADCFG_QUERY(getFieldAttrDef, "setId", "attrId", "item"),
        CADCFG_QUERY(getGisLayerDef, "code", "layer"),
        CADCFG_QUERY(code2AttrCode, "code", "attrCode"),
        CADCFG_QUERY(getGisLayerAttrDef, "code", "items"),
        CADCFG_QUERY(getGisFieldCodeByName, "setId", "name", "code"),
        CADCFG_QUERY(getGisFieldNameByCode, "setId", "code", "name"),
        CADCFG_QUERY(getEntityGISAttrMap, "code", "pairs"),
        CADCFG_QUERY(getGISLayerCode, "code", "gisLayerCode"),
        CADCFG_QUERY(CAD2GisLayer, "code", "cadEntityCode"),
        CADCFG_QUERY(getCadFCodeByGisFCode, "code", "fieldCode", "cadAttCode"),
        CADCFG_QUERY(IsGisFieldNatrueAttr, "code", "fieldCode"),
    };
    return table;
}

const Query* FindQuery(const std::string& name) {
    for (const Query& q : Queries())
        if (q.name == name) return &q;
    for (const Query& q : Queries())
        if (::strcasecmp(q.name.c_str(), name.c_str()) == 0) return &q;
    return nullptr;
}

std::string QueryUsage(const Query& query) {
    std::string text = query.name;
    for (std::size_t i = 0; i < query.inputs; ++i) {
        std::string upper;
        for (char c : query.params[i]) {
            if (c >= 'A' && c <= 'Z' && !upper.empty()) upper += '-';
            upper += static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
        }
        text += " " + upper;
    }
    return text;
}

}  // namespace cadcfg

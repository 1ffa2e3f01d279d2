// The description of each query of a Standard, beside the queries: its arguments, its answer,
// what a miss gives and the links it joins through. The parameters' kinds and their number come
// from the query's own signature, so a description that disagrees with it does not compile.

#include <cadxmlcfg/core/QueryDescription.h>
#include <cadxmlcfg/facade/Standard.h>

#include <memory>
#include <tuple>
#include <type_traits>
#include <utility>

namespace cadxmlcfg {

namespace {

using Kind = QueryOutput::Kind;

// A parameter taken by value is a key; one taken by reference is an out-parameter that starts
// default-constructed.
template <class T>
struct Param {
    using Slot = T;
    // Keys must be passed by value, because the kind of parameter alone decides whether it is
    // filled from the caller's strings.
    static constexpr bool input = true;
};
// Matches const references too, so a key taken as const CString& would be counted as an output.
template <class T>
struct Param<T&> {
    using Slot = T;
    static constexpr bool input = false;
};

// A type without a specialisation below is treated as a single record. An out-parameter of a new
// plain type, such as a number, would need its own specialisation and its own Fill.
template <class T>
struct OutKind {
    static constexpr Kind kind = Kind::Record;
};
template <>
struct OutKind<CString> {
    static constexpr Kind kind = Kind::Text;
};
template <>
struct OutKind<CStringArray> {
    static constexpr Kind kind = Kind::Texts;
};
// The allocator is a parameter as well, so that a vector with any allocator counts as a list of
// records.
template <class T, class A>
struct OutKind<std::vector<T, A>> {
    static constexpr Kind kind = Kind::Records;
};

// Fill turns a finished slot into output values. Overload resolution picks the plain functions for
// CString and CStringArray, the vector template for vectors, and the general template for the
// rest.
void Fill(QueryAnswer::Value& value, const CString& text) { value.texts.push_back(text.str()); }
void Fill(QueryAnswer::Value& value, const CStringArray& texts) {
    // An empty array adds no text, whereas an empty CString above still adds one empty text.
    for (int i = 0; i < texts.GetSize(); ++i) value.texts.push_back(texts[i].str());
}
template <class Record>
void Fill(QueryAnswer::Value& value, const Record& record) {
    // Stores the address of the record, not a copy, so the slot it lives in must outlast the
    // answer's use.
    value.records.push_back(&record);
}
template <class T, class A>
void Fill(QueryAnswer::Value& value, const std::vector<T, A>& records) {
    // These addresses point into the vector's own storage, so the vector must not change after
    // this.
    for (const T& record : records) value.records.push_back(&record);
}

// Left undefined on purpose of matching: only the form specialised below has a definition, so a
// query of another shape does not compile.
template <class Fn>
struct Signature;
// Splits a query's parameters into keys and outputs. For getFieldAttrDef, with two CString keys
// and one AttrItem reference, Slots holds two CStrings and an AttrItem, inputs is 2 and outputs is
// 1.
template <class... Args>
struct Signature<int (Standard::*)(Args...)> {
    using Slots = std::tuple<typename Param<Args>::Slot...>;
    // The leading zero gives the fold a value when a query has no parameters, and keeps the sum a
    // std::size_t.
    static constexpr std::size_t inputs = (std::size_t{0} + ... + (Param<Args>::input ? 1 : 0));
    static constexpr std::size_t outputs = sizeof...(Args) - inputs;
    template <std::size_t I>
    static constexpr bool Input() {
        return Param<std::tuple_element_t<I, std::tuple<Args...>>>::input;
    }
};

// Calls visit for the slots from left to right. The index travels as a type, so that visit can use
// it in "if constexpr"; an ordinary integer argument could not be used there.
template <class Slots, std::size_t... I, class Visit>
void ForEachSlot(Slots& slots, std::index_sequence<I...>, Visit&& visit) {
    (visit(std::get<I>(slots), std::integral_constant<std::size_t, I>()), ...);
}

// Runs one query from strings: it fills the key slots, calls the query on the slots, then gathers
// the outputs. There is one instance per query, all with the same signature, so a description can
// keep a plain function pointer. The caller must pass exactly one string per key;
// QueryDescription::Ask checks this.
template <auto Fn>
QueryAnswer Ask(Standard& standard, const std::vector<std::string>& args) {
    using S = Signature<decltype(Fn)>;
    // The slots live on the heap under shared ownership because the answer will point into them
    // after this function has returned.
    auto slots = std::make_shared<typename S::Slots>();
    constexpr auto indices = std::make_index_sequence<std::tuple_size_v<typename S::Slots>>();
    // Counts keys only, so output parameters in between do not shift the strings: the second key
    // takes args[1] wherever it stands in the signature.
    std::size_t next = 0;
    ForEachSlot(*slots, indices, [&](auto& slot, auto index) {
        // The test must be made at compile time, since a record or vector slot cannot in general
        // be assigned from a CString.
        if constexpr (S::template Input<decltype(index)::value>()) slot = CString(args[next++]);
    });
    QueryAnswer answer;
    // Slots are passed as lvalues: a key is copied into its parameter, while a reference parameter
    // binds to the slot itself, which is how the query's output gets there.
    answer.result = std::apply([&](auto&... each) { return (standard.*Fn)(each...); }, *slots);
    ForEachSlot(*slots, indices, [&](auto& slot, auto index) {
        if constexpr (!S::template Input<decltype(index)::value>()) {
            // One value is added per out-parameter, on a miss too, so positions match the
            // description's outputs. A missed getEntityDesByCode gives the result 0 and one output
            // with a single empty text.
            answer.outputs.emplace_back();
            Fill(answer.outputs.back(), slot);
        }
    });
    // Only the ownership moves; the slots stay at their address, so the record pointers gathered
    // above remain valid for as long as the answer holds them.
    answer.held = std::move(slots);
    return answer;
}

// The kinds of the out-parameters, in order.
template <class... Args>
std::vector<Kind> OutKinds(int (Standard::*)(Args...)) {
    // The comma fold runs in parameter order and skips keys. For getEntityTypeByLayer it gives
    // Texts twice, for getFieldAttrDef a single Record.
    std::vector<Kind> kinds;
    ((Param<Args>::input ? void() : kinds.push_back(OutKind<typename Param<Args>::Slot>::kind)),
     ...);
    return kinds;
}

// The words of a query's answer. A null miss marks a query that has no miss, such as
// getAllLayerGroup, which returns 1 even when its array is empty.
struct Said {
    const char* answer;
    const char* miss;
    // Applies unless a query says otherwise; among the queries below, getEntityTypeByLayer does,
    // as it empties its arrays before searching.
    QueryDescription::OnMiss onMiss = QueryDescription::OnMiss::Untouched;
};
// The fields whose values lead from one definition to the next. A query that stays within one
// definition omits this part.
struct Follows {
    std::vector<FieldRef> links;
};

// A query's description from its parts: its arguments and outputs in the order of its
// parameters, the words of its answer, and the links it follows.
template <auto Fn, class... Parts>
QueryDescription Query(const char* name, const char* snakeName, Parts... parts) {
    using S = Signature<decltype(Fn)>;
    // Only the number is checked, not the order. Two arguments given the wrong way round, such as
    // setId and attrId, would still compile and describe the wrong keys.
    static_assert((std::size_t{0} + ... + std::is_same_v<Parts, QueryArgument>) == S::inputs,
                  "one QueryArgument per key the query takes");
    static_assert((std::size_t{0} + ... + std::is_same_v<Parts, QueryOutput>) == S::outputs,
                  "one QueryOutput per out-parameter of the query");
    // The texts start out null and the lists empty, and whatever no part supplies stays that way.
    QueryDescription q{name, snakeName, {}, {}, nullptr, nullptr, {}, {}, nullptr};
    // Sorts a part into its place by type. Arguments and outputs keep the order in which they are
    // given; a part of any other type would be dropped without an error.
    auto add = [&q](const auto& part) {
        using P = std::decay_t<decltype(part)>;
        if constexpr (std::is_same_v<P, QueryArgument>) q.arguments.push_back(part);
        if constexpr (std::is_same_v<P, QueryOutput>) q.outputs.push_back(part);
        if constexpr (std::is_same_v<P, Said>) {
            q.answer = part.answer;
            q.miss = part.miss;
            q.onMiss = part.onMiss;
        }
        if constexpr (std::is_same_v<P, Follows>) q.follows = part.links;
    };
    (add(parts), ...);
    const std::vector<Kind> kinds = OutKinds(Fn);
    // Replaces the provisional kind set by Out with the one taken from the signature. The
    // assertion above makes both lists equally long, so the index stays in range.
    for (std::size_t i = 0; i < kinds.size(); ++i) q.outputs[i].kind = kinds[i];
    q.ask = &Ask<Fn>;
    return q;
}

// The kind given here is only a placeholder until Query sets the real one. A null field in the
// reference stands for the whole record rather than one value of it. Set appends for a query that
// adds to what the caller already holds.
QueryOutput Out(const char* name, FieldRef of, bool appends = false) {
    return {name, Kind::Text, of, appends};
}

}  // namespace

// The list is built once, on the first call, and then stays unchanged until the program ends, so
// the pointers FindQuery returns into it remain valid.
const std::vector<QueryDescription>& QueryDescriptions() {
    using S = Standard;
    constexpr auto Emptied = QueryDescription::OnMiss::Emptied;
    // What the arguments are.
    const QueryArgument entityCode{"code", "an entity code", "entities", "getEntItemByCode"};
    // The last two strings name a definition file and a lookup in it, which QueryArgument::Lookup
    // resolves at run time; a misspelt name compiles and gives null there.
    const QueryArgument gisLayerCode{"code", "a GIS layer code", "gis-layers", "getLayerItem"};
    // Worded like the argument above but looked up in the mapping records, so a GIS layer that
    // exists without a mapping record is a miss here.
    const QueryArgument mappedGisLayer{"code", "a GIS layer code", "cad-to-gis",
                                       "getCADToGISLayerItemByLayerCode"};
    const QueryArgument pairGisField{"fieldCode", "a GIS field code", "cad-to-gis",
                                     "getCadFCodeByGisFCode"};
    // Shared by the two queries that translate between field names and field codes, which both
    // search a set by its ID.
    const QueryArgument gisSet{"setId", "a GIS attribute set ID", "gis-attrs", "getAttrEntItem"};
    // To add a query, give its member function, its name, its snake-case name, then one argument
    // per key and one Out per out-parameter in signature order, followed by Said and, if it joins
    // definitions, Follows. FindQuery searches the first name only, and an exact match wins over
    // one that ignores letter case.
    static const std::vector<QueryDescription> queries = {
        // Layer queries.
        Query<&S::getAllLayerGroup>(
            "getAllLayerGroup", "all_layer_groups", Out("groups", {"layers", false, "GroupName"}),
            Said{"the distinct layer group names in file order, letter case ignored; empty when "
                 "the layers did not load",
                 nullptr}),
        Query<&S::getLayerByGroup>(
            "getLayerByGroup", "layers_by_group",
            QueryArgument{"group", "a layer group name", "layers", "getLayerByGroup"},
            Out("layers", {"layers", false, "LayerID"}),
            Said{"the layer IDs of a group, the group name compared ignoring ASCII letter case, "
                 "in file order",
                 nullptr}),
        Query<&S::getLayerDefByName>(
            "getLayerDefByName", "layer_def_by_name",
            QueryArgument{"name", "a layer name", "layers", "getLayerItemByName"},
            Out("layer", {"layers", false, nullptr}),
            Said{"the first layer whose LayerName equals name, ASCII letter case ignored",
                 "no layer has that name"}),
        Query<&S::getLayerDefByCode>(
            "getLayerDefByCode", "layer_def_by_code",
            QueryArgument{"code", "a layer ID", "layers", "getLayerItem"},
            Out("layer", {"layers", false, nullptr}),
            Said{"the first layer whose LayerID equals code, ASCII letter case ignored",
                 "no layer has that ID"}),

        // Entity and attribute queries.
        Query<&S::getEntityDesByCode>(
            "getEntityDesByCode", "entity_des_by_code", entityCode,
            Out("des", {"entities", false, "Des"}),
            Said{"the Des of the first entity whose Code equals code, letter case counting",
                 "no entity has that code"}),
        Query<&S::getEntityCodeByDes>(
            "getEntityCodeByDes", "entity_code_by_des",
            QueryArgument{"des", "an entity description", "entities", "getEntItemByName"},
            Out("code", {"entities", false, "Code"}),
            Said{"the Code of the first entity whose Des equals des, letter case counting",
                 "no entity has that description"}),
        Query<&S::getCadAttrCodebyCode>(
            "getCadAttrCodebyCode", "cad_attr_code_by_code", entityCode,
            Out("attrCode", {"entities", false, "AttributeID"}),
            Said{"the AttributeID of the first entity whose Code equals code, letter case "
                 "counting",
                 "no entity has that code"}),
        Query<&S::getEntityLayerByCode>(
            "getEntityLayerByCode", "entity_layer_by_code", entityCode,
            Out("layerName", {"layers", false, "LayerName"}),
            Said{"the LayerName of the layer (LayerID matched ignoring ASCII letter case) of the "
                 "first entity whose Code equals code, letter case counting",
                 "no entity has that code, or no layer its LayerID"},
            Follows{{{"entities", false, "LayerID"}}}),
        Query<&S::getCurEntityClass>(
            "getCurEntityClass", "cur_entity_class", Out("codes", {"entities", false, "Code"}),
            Said{"all distinct entity codes in file order; empty when the entities did not load",
                 nullptr}),
        Query<&S::getEntityTypeByLayer>(
            "getEntityTypeByLayer", "entity_type_by_layer",
            QueryArgument{"layer", "a layer ID", "layer-entities", "getLayerItem"},
            Out("codes", {"entities", false, "Code"}),
            Out("descriptions", {"entities", false, "Des"}),
            Said{"the code and description of each entity listed for a layer (LayerID matched "
                 "letter case counting, first record), skipping entries that name no entity",
                 "no record lists the layer", Emptied},
            Follows{{{"layer-entities", true, "EntId"}}}),
        Query<&S::getEntityAttrDefByCode>(
            "getEntityAttrDefByCode", "entity_attr_def_by_code",
            QueryArgument{"setId", "a CAD attribute set ID", "entity-attrs", "getAttrEnt"},
            Out("items", {"entity-attrs", true, nullptr}, true),
            Said{"the attribute definitions of the first attribute set whose ID equals setId, "
                 "letter case counting",
                 "no attribute set has that ID"}),
        Query<&S::getFieldAttrDef>(
            "getFieldAttrDef", "field_attr_def",
            QueryArgument{"setId", "a CAD attribute set ID", "entity-attrs", "getAttrEnt"},
            QueryArgument{"attrId", "a CAD attribute ID", "entity-attrs", "getFieldAttrDef"},
            Out("item", {"entity-attrs", true, nullptr}),
            Said{"the last attribute definition of a set (ID matched letter case counting) whose "
                 "ID equals attrId, ASCII letter case ignored",
                 "no set has that ID, or no attribute of it that ID"}),

        // GIS conversion queries.
        Query<&S::getGisLayerDef>(
            "getGisLayerDef", "gis_layer_def", gisLayerCode,
            Out("layer", {"gis-layers", false, nullptr}),
            Said{"the first GIS layer whose Code equals code, letter case counting",
                 "no GIS layer has that code"}),
        Query<&S::code2AttrCode>(
            "code2AttrCode", "code_to_attr_code", gisLayerCode,
            Out("attrCode", {"gis-layers", false, "AttrCode"}),
            Said{"the AttrCode of the first GIS layer whose Code equals code, letter case "
                 "counting",
                 "no GIS layer has that code"}),
        Query<&S::getGisLayerAttrDef>(
            "getGisLayerAttrDef", "gis_layer_attr_def", gisLayerCode,
            Out("items", {"gis-attrs", true, nullptr}),
            Said{"the fields of the GIS attribute set that the GIS layer of that code names",
                 "the layer or its set is not found"},
            Follows{{{"gis-layers", false, "AttrCode"}}}),
        Query<&S::getGisFieldCodeByName>(
            "getGisFieldCodeByName", "gis_field_code_by_name", gisSet,
            QueryArgument{"name", "a GIS field name", "gis-attrs", "getGisFieldCodeByName"},
            Out("code", {"gis-attrs", true, "AttrCode"}),
            Said{"the AttrCode of the first field of a GIS attribute set (ID matched letter case "
                 "counting) whose AttrName equals name, ASCII letter case ignored",
                 "no set has that ID, or no field of it that name"}),
        Query<&S::getGisFieldNameByCode>(
            "getGisFieldNameByCode", "gis_field_name_by_code", gisSet,
            QueryArgument{"code", "a GIS field code", "gis-attrs", "getGisFieldNameByCode"},
            Out("name", {"gis-attrs", true, "AttrName"}),
            Said{"the AttrName of the first field of a GIS attribute set whose AttrCode equals "
                 "code, ASCII letter case ignored",
                 "no set has that ID, or no field of it that code"}),
        Query<&S::getEntityGISAttrMap>(
            "getEntityGISAttrMap", "entity_gis_attr_map",
            QueryArgument{"code", "an entity code", "cad-to-gis", "getCADToGISLayerItem"},
            Out("pairs", {"cad-to-gis", true, nullptr}),
            Said{"the attribute pairs of the first mapping record of a CAD entity code, letter "
                 "case counting",
                 "no mapping record has that entity code"}),
        Query<&S::getGISLayerCode>(
            "getGISLayerCode", "gis_layer_code", mappedGisLayer,
            Out("gisLayerCode", {"cad-to-gis", false, "GISLayerCode"}),
            Said{"the GISLayerCode of the first mapping record that targets the GIS layer code, "
                 "letter case counting",
                 "no mapping record targets that GIS layer"}),
        Query<&S::CAD2GisLayer>(
            "CAD2GisLayer", "cad_to_gis_layer", mappedGisLayer,
            Out("cadEntityCode", {"cad-to-gis", false, "CADEntityCode"}),
            Said{"the CADEntityCode of the first mapping record that targets the GIS layer code, "
                 "letter case counting",
                 "no mapping record targets that GIS layer"}),
        Query<&S::getCadFCodeByGisFCode>(
            "getCadFCodeByGisFCode", "cad_fcode_by_gis_fcode", mappedGisLayer, pairGisField,
            Out("cadAttCode", {"cad-to-gis", true, "CADAttCode"}),
            Said{"the CADAttCode of the first pair, in the first mapping record of the GIS layer "
                 "code, whose GISAttCode equals fieldCode, ASCII letter case ignored",
                 "no mapping record targets that GIS layer, or no pair of it that GIS field"}),
        Query<&S::IsGisFieldNatrueAttr>(
            "IsGisFieldNatrueAttr", "is_gis_field_natrue_attr", mappedGisLayer, pairGisField,
            Said{
                "whether the first mapping record of the GIS layer code has a pair whose "
                "GISAttCode equals fieldCode, ASCII letter case ignored, and whose IsNatrueAttr is "
                "not 0",
                "there is no such pair, or its IsNatrueAttr is 0"}),
    };
    return queries;
}

}  // namespace cadxmlcfg

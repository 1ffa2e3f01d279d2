// Every find-one getter and every listing of the eleven definition classes, through the library
// (its indexes and precomputed listings) and through the literal scan of the same records, at
// several sizes of one generated standard.
//
// Names: find/<getter>/<library|literal>/<records> and
// listing/<getter>/<library|literal>/<records>.

#include <functional>
#include <string>

#include "BenchSupport.h"
#include "support/LiteralScan.h"

namespace {

using bench::Loaded;
using bench::SpreadKeys;
using literal::List;
using literal::Match;
using S = testing_support::LoadedStandard;

bench::Options g_options;

// Lookups are short: repeated, and a fifth of a second each. A literal listing takes up to a
// minute at the largest size and runs once.
void Register(const std::string& name, const std::function<void(benchmark::State&)>& body) {
    auto* b = benchmark::RegisterBenchmark(name.c_str(), body);
    for (const std::size_t n : g_options.sizes) b->Arg(static_cast<long>(n));
    const bool longRunning =
        name.rfind("listing/", 0) == 0 && name.compare(name.size() - 8, 8, "/literal") == 0;
    if (!longRunning) b->Repetitions(g_options.repetitions);
    if (!g_options.quick && !longRunning) b->MinTime(0.2);
}

std::size_t Size(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)); }

// A find-one getter with a record out-parameter, and the first-match scan it replaces.
template <class Def, class Record>
void Find(const char* name, Def S::*def, int (Def::*getter)(const CComString&, Record&) const,
          CComString Record::*field, Match match) {
    Register(std::string("find/") + name + "/library", [=](benchmark::State& state) {
        const Def& d = Loaded(Size(state)).*def;
        const auto keys = SpreadKeys(literal::Records(d), field);
        Record out;
        std::size_t i = 0;
        for (auto _ : state) {
            benchmark::DoNotOptimize((d.*getter)(keys[i++ % keys.size()], out));
            benchmark::DoNotOptimize(out);
        }
    });
    Register(std::string("find/") + name + "/literal", [=](benchmark::State& state) {
        const Def& d = Loaded(Size(state)).*def;
        const auto keys = SpreadKeys(literal::Records(d), field);
        Record out;
        std::size_t i = 0;
        for (auto _ : state) {
            benchmark::DoNotOptimize(
                literal::FindFirst(d, field, match, keys[i++ % keys.size()], out));
            benchmark::DoNotOptimize(out);
        }
    });
}

// A list-all getter and the AddUnique loop it replaces. The caller's list is emptied before
// each call, as a host that asks for the list anew would pass it.
template <class Def, class Record>
void Listing(const char* name, Def S::*def, int (Def::*getter)(List&) const,
             CComString Record::*field, bool emptiesFirst) {
    Register(std::string("listing/") + name + "/library", [=](benchmark::State& state) {
        const Def& d = Loaded(Size(state)).*def;
        List out;
        for (auto _ : state) {
            out.clear();
            benchmark::DoNotOptimize((d.*getter)(out));
        }
        state.counters["distinct"] = static_cast<double>(out.size());
    });
    Register(std::string("listing/") + name + "/literal", [=](benchmark::State& state) {
        const Def& d = Loaded(Size(state)).*def;
        List out;
        for (auto _ : state) {
            out.clear();
            benchmark::DoNotOptimize(emptiesFirst ? literal::ListAll(d, field, out)
                                                  : literal::AppendAll(d, field, out));
        }
        state.counters["distinct"] = static_cast<double>(out.size());
    });
}

void RegisterAll() {
    using Layer = CLayerDef::LayerItem;
    using Ent = CEntDef::EntItem;
    using Mapping = CCADtoGISDef::CADToGISLayerItem;

    Find("CLayerDef::getLayerItem", &S::layers, &CLayerDef::getLayerItem, &Layer::LayerID,
         Match::NoCase);
    Find("CLayerDef::getLayerItemByName", &S::layers, &CLayerDef::getLayerItemByName,
         &Layer::LayerName, Match::NoCase);
    Register("find/CLayerDef::getLayerName/library", [](benchmark::State& state) {
        const CLayerDef& d = Loaded(Size(state)).layers;
        const auto keys = SpreadKeys(literal::Records(d), &Layer::LayerID);
        std::size_t i = 0;
        for (auto _ : state) benchmark::DoNotOptimize(d.getLayerName(keys[i++ % keys.size()]));
    });
    Register("find/CLayerDef::getLayerName/literal", [](benchmark::State& state) {
        const CLayerDef& d = Loaded(Size(state)).layers;
        const auto keys = SpreadKeys(literal::Records(d), &Layer::LayerID);
        std::size_t i = 0;
        for (auto _ : state) {
            benchmark::DoNotOptimize(literal::LastValue(
                d, &Layer::LayerID, Match::NoCase, keys[i++ % keys.size()], &Layer::LayerName));
        }
    });
    Register("find/CLayerDef::getLayerByGroup/library", [](benchmark::State& state) {
        const CLayerDef& d = Loaded(Size(state)).layers;
        const auto keys = SpreadKeys(literal::Records(d), &Layer::GroupName);
        List out;
        std::size_t i = 0;
        for (auto _ : state)
            benchmark::DoNotOptimize(d.getLayerByGroup(keys[i++ % keys.size()], out));
    });
    Register("find/CLayerDef::getLayerByGroup/literal", [](benchmark::State& state) {
        const CLayerDef& d = Loaded(Size(state)).layers;
        const auto keys = SpreadKeys(literal::Records(d), &Layer::GroupName);
        List out;
        std::size_t i = 0;
        for (auto _ : state) {
            benchmark::DoNotOptimize(literal::Filter(d, &Layer::GroupName, Match::NoCase,
                                                     keys[i++ % keys.size()], &Layer::LayerID,
                                                     out));
        }
    });
    Listing("CLayerDef::getAllLayerID", &S::layers, &CLayerDef::getAllLayerID, &Layer::LayerID,
            true);
    Listing("CLayerDef::getAllLayerGroup", &S::layers, &CLayerDef::getAllLayerGroup,
            &Layer::GroupName, true);

    Find("CEntDef::getEntItemByCode", &S::ents, &CEntDef::getEntItemByCode, &Ent::Code,
         Match::Exact);
    Find("CEntDef::getEntItem", &S::ents, &CEntDef::getEntItem, &Ent::Code, Match::Exact);
    Find("CEntDef::getEntItemByName", &S::ents, &CEntDef::getEntItemByName, &Ent::Des,
         Match::Exact);
    Listing("CEntDef::getAllEntCode", &S::ents, &CEntDef::getAllEntCode, &Ent::Code, true);

    Find("CEntAttrDef::getAttrEnt", &S::entAttrs, &CEntAttrDef::getAttrEnt,
         &CEntAttrDef::AttrEnt::ID, Match::Exact);
    Listing("CEntAttrDef::getAllAttrEntID", &S::entAttrs, &CEntAttrDef::getAllAttrEntID,
            &CEntAttrDef::AttrEnt::ID, true);

    Find("CLayerToEntDef::getLayerItem", &S::layerToEnts, &CLayerToEntDef::getLayerItem,
         &CLayerToEntDef::LayerEntItem::LayerID, Match::Exact);
    Listing("CLayerToEntDef::getAllLayerID", &S::layerToEnts, &CLayerToEntDef::getAllLayerID,
            &CLayerToEntDef::LayerEntItem::LayerID, true);

    Find("CCadSubjectDef::getSubject", &S::subjects, &CCadSubjectDef::getSubject,
         &CCadSubjectDef::CadSubject::ID, Match::Exact);
    Listing("CCadSubjectDef::getAllCadSubject", &S::subjects, &CCadSubjectDef::getAllCadSubject,
            &CCadSubjectDef::CadSubject::ID, true);

    Find("CCmdEntIdMapDef::getCmdItemByEntId", &S::commands, &CCmdEntIdMapDef::getCmdItemByEntId,
         &CCmdEntIdMapDef::CmdMapItem::EntId, Match::Exact);
    Find("CCmdEntIdMapDef::GetItemByCmdName", &S::commands, &CCmdEntIdMapDef::GetItemByCmdName,
         &CCmdEntIdMapDef::CmdMapItem::Command, Match::NoCase);
    Listing("CCmdEntIdMapDef::GetAllCmdName", &S::commands, &CCmdEntIdMapDef::GetAllCmdName,
            &CCmdEntIdMapDef::CmdMapItem::Command, false);

    Find("CCheckItemDef::getCheckType", &S::checks, &CCheckItemDef::getCheckType,
         &CCheckItemDef::CheckType::Title, Match::Exact);
    Listing("CCheckItemDef::getAllCheckType", &S::checks, &CCheckItemDef::getAllCheckType,
            &CCheckItemDef::CheckType::Title, true);

    Find("CEntLogicDef::getLogicItem", &S::logic, &CEntLogicDef::getLogicItem,
         &CEntLogicDef::LogicItem::ID, Match::Exact);
    Listing("CEntLogicDef::getAllLogicID", &S::logic, &CEntLogicDef::getAllLogicID,
            &CEntLogicDef::LogicItem::ID, true);

    Find("CGisLayerDef::getLayerItem", &S::gisLayers, &CGisLayerDef::getLayerItem,
         &CGisLayerDef::LayerItem::Code, Match::Exact);
    Register("find/CGisLayerDef::getLayerAttrCode/library", [](benchmark::State& state) {
        const CGisLayerDef& d = Loaded(Size(state)).gisLayers;
        const auto keys = SpreadKeys(literal::Records(d), &CGisLayerDef::LayerItem::Code);
        CString out;
        std::size_t i = 0;
        for (auto _ : state)
            benchmark::DoNotOptimize(d.getLayerAttrCode(keys[i++ % keys.size()], out));
    });
    Register("find/CGisLayerDef::getLayerAttrCode/literal", [](benchmark::State& state) {
        const CGisLayerDef& d = Loaded(Size(state)).gisLayers;
        const auto keys = SpreadKeys(literal::Records(d), &CGisLayerDef::LayerItem::Code);
        CString out;
        std::size_t i = 0;
        for (auto _ : state)
            benchmark::DoNotOptimize(literal::LayerAttrCode(d, keys[i++ % keys.size()], out));
    });
    Listing("CGisLayerDef::getAllLayerID", &S::gisLayers, &CGisLayerDef::getAllLayerID,
            &CGisLayerDef::LayerItem::Code, true);

    Find("CGisEntAttrDef::getAttrEntItem", &S::gisAttrs, &CGisEntAttrDef::getAttrEntItem,
         &CGisEntAttrDef::AttrEnt::ID, Match::Exact);
    Listing("CGisEntAttrDef::getAllAttrID", &S::gisAttrs, &CGisEntAttrDef::getAllAttrID,
            &CGisEntAttrDef::AttrEnt::ID, true);

    Find("CCADtoGISDef::getCADToGISLayerItem", &S::cadToGis, &CCADtoGISDef::getCADToGISLayerItem,
         &Mapping::CADEntityCode, Match::Exact);
    Find("CCADtoGISDef::getCADToGISLayerItemByLayerCode", &S::cadToGis,
         &CCADtoGISDef::getCADToGISLayerItemByLayerCode, &Mapping::GISLayerCode, Match::Exact);
    Find("CCADtoGISDef::getCADToGISLayerItemFE", &S::cadToGis,
         &CCADtoGISDef::getCADToGISLayerItemFE, &Mapping::GISLayerCode, Match::Exact);
    Listing("CCADtoGISDef::getAllCADEntityCode", &S::cadToGis, &CCADtoGISDef::getAllCADEntityCode,
            &Mapping::CADEntityCode, true);
}

}  // namespace

int main(int argc, char** argv) {
    g_options = bench::TakeOptions(argc, argv, {1000, 10000, 20000, 100000});
    RegisterAll();
    return bench::Run(argc, argv);
}

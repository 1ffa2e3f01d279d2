// Every find-one getter and every listing of the eleven definition classes, through the library
// (its indexes and precomputed listings) and through the literal scan of the same records that
// its lookup's description gives, at several sizes of one generated standard.
//
// Names: find/<getter>/<library|literal>/<records> and
// listing/<getter>/<library|literal>/<records>.

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "support/LiteralScan.h"

namespace {

using bench::Loaded;
using bench::SpreadKeys;
using literal::List;
using S = testing_support::LoadedStandard;

// Filled by main before RegisterAll, because Register reads the sizes and repetitions as it
// registers each benchmark.
bench::Options g_options;

// Lookups are short: repeated, and a fifth of a second each. A literal listing takes up to a
// few seconds at 20,000 records and runs once, and not at the sizes above that.
void Register(const std::string& name, const std::function<void(benchmark::State&)>& body) {
    // Decides by the name alone, so names must keep this form:
    // listing/CLayerDef::getAllLayerID/literal is long-running, while the same name ending in
    // /library, or starting with find/, is not. The prefix test comes first and guarantees at
    // least 8 characters, so name.size() - 8 cannot wrap.
    const bool longRunning =
        name.rfind("listing/", 0) == 0 && name.compare(name.size() - 8, 8, "/literal") == 0;
    std::vector<long> sizes;
    for (const std::size_t n : g_options.sizes)
        if (!longRunning || n <= bench::kLiteralListingsUpTo) sizes.push_back(static_cast<long>(n));
    // With --sizes=100000 a literal listing has no size left. Registered without an argument it
    // would still run, and Size would then ask for a range that does not exist.
    if (sizes.empty()) return;
    auto* b = benchmark::RegisterBenchmark(name.c_str(), body);
    for (const long n : sizes) b->Arg(n);
    if (!longRunning) b->Repetitions(g_options.repetitions);
    // A benchmark's own minimum time would override the --benchmark_min_time=0 that quick mode
    // puts on the command line, so none is set there.
    if (!g_options.quick && !longRunning) b->MinTime(0.2);
}

// Reads back the record count that Register passed to Arg; each benchmark body here uses it to
// choose its standard.
std::size_t Size(const benchmark::State& state) { return static_cast<std::size_t>(state.range(0)); }

// The getter's name in a benchmark's name, "Class::getter".
const char* GetterIn(const char* name) { return std::strstr(name, "::") + 2; }

// A find-one getter with a record out-parameter, and the scan of its lookup (by default the
// lookup of its own name) that it replaces.
template <class Def, class Record>
void Find(const char* name, Def S::*def, int (Def::*getter)(const CComString&, Record&) const,
          const char* lookup = nullptr) {
    // For CLayerDef::getLayerItem this gives getLayerItem. The result points into name, and the
    // lambdas below keep the pointer until the benchmarks run, so name has to be a string literal
    // or live as long.
    if (!lookup) lookup = GetterIn(name);
    // What stands before the loop is not timed: the first run at a size may generate and load the
    // standard there, and later runs get the cached object. The literal benchmark reads the same
    // object, so both sides search identical records with identical keys.
    Register(std::string("find/") + name + "/library", [=](benchmark::State& state) {
        const Def& d = Loaded(Size(state)).*def;
        const auto keys = SpreadKeys(d, lookup);
        Record out;
        std::size_t i = 0;
        for (auto _ : state) {
            benchmark::DoNotOptimize((d.*getter)(keys[i++ % keys.size()], out));
            // The record is also passed on, so that the compiler cannot drop the work of filling
            // it when only the return value is used.
            benchmark::DoNotOptimize(out);
        }
    });
    Register(std::string("find/") + name + "/literal", [=](benchmark::State& state) {
        const Def& d = Loaded(Size(state)).*def;
        const auto keys = SpreadKeys(d, lookup);
        Record out;
        std::size_t i = 0;
        for (auto _ : state) {
            benchmark::DoNotOptimize(literal::Find(d, lookup, keys[i++ % keys.size()], out));
            benchmark::DoNotOptimize(out);
        }
    });
}

// A list-all getter and the AddUnique loop it replaces. The caller's list is emptied before
// each call, as a host that asks for the list anew would pass it.
template <class Def>
void Listing(const char* name, Def S::*def, int (Def::*getter)(List&) const, bool emptiesFirst) {
    const char* lookup = GetterIn(name);
    Register(std::string("listing/") + name + "/library", [=](benchmark::State& state) {
        const Def& d = Loaded(Size(state)).*def;
        List out;
        for (auto _ : state) {
            // Part of the timed work on both sides, so it does not favour either. It also makes
            // every call start from an empty list.
            out.clear();
            benchmark::DoNotOptimize((d.*getter)(out));
        }
        // The length of the list after the last call. As the list is emptied before each call,
        // this is the number of entries of one listing, and the library and literal figures can be
        // compared.
        state.counters["distinct"] = static_cast<double>(out.size());
    });
    Register(std::string("listing/") + name + "/literal", [=](benchmark::State& state) {
        const Def& d = Loaded(Size(state)).*def;
        List out;
        for (auto _ : state) {
            out.clear();
            // Picks the scan that behaves like the getter: ListAll for one that empties the
            // caller's list itself, AppendAll for one that adds to it.
            // CCmdEntIdMapDef::GetAllCmdName is the only listing registered with false.
            benchmark::DoNotOptimize(emptiesFirst ? literal::ListAll(d, lookup, out)
                                                  : literal::AppendAll(d, lookup, out));
        }
        state.counters["distinct"] = static_cast<double>(out.size());
    });
}

// Find and Listing deduce the definition class and record type from the member pointers;
// &S::layers and its like select the object inside the loaded standard. Getters whose signature or
// literal scan does not fit these templates are registered by hand, under names of the same form.
void RegisterAll() {
    Find("CLayerDef::getLayerItem", &S::layers, &CLayerDef::getLayerItem);
    Find("CLayerDef::getLayerItemByName", &S::layers, &CLayerDef::getLayerItemByName);
    // Returns the name instead of filling a record, so it does not match the getter type that Find
    // expects.
    Register("find/CLayerDef::getLayerName/library", [](benchmark::State& state) {
        const CLayerDef& d = Loaded(Size(state)).layers;
        const auto keys = SpreadKeys(d, "getLayerName");
        std::size_t i = 0;
        for (auto _ : state) benchmark::DoNotOptimize(d.getLayerName(keys[i++ % keys.size()]));
    });
    Register("find/CLayerDef::getLayerName/literal", [](benchmark::State& state) {
        const CLayerDef& d = Loaded(Size(state)).layers;
        const auto keys = SpreadKeys(d, "getLayerName");
        std::size_t i = 0;
        for (auto _ : state) {
            const auto* layer = literal::FindRecord(d, "getLayerName", keys[i++ % keys.size()]);
            // A key without a record gives an empty string. Both arms yield a value, so the copy
            // of the name is part of the timed work.
            benchmark::DoNotOptimize(layer ? layer->LayerName : CComString());
        }
    });
    // One group can match several layers, so the result is a list and the literal side uses Filter
    // rather than a search for one record.
    Register("find/CLayerDef::getLayerByGroup/library", [](benchmark::State& state) {
        const CLayerDef& d = Loaded(Size(state)).layers;
        const auto keys = SpreadKeys(d, "getLayerByGroup");
        List out;
        std::size_t i = 0;
        for (auto _ : state)
            benchmark::DoNotOptimize(d.getLayerByGroup(keys[i++ % keys.size()], out));
    });
    Register("find/CLayerDef::getLayerByGroup/literal", [](benchmark::State& state) {
        const CLayerDef& d = Loaded(Size(state)).layers;
        const auto keys = SpreadKeys(d, "getLayerByGroup");
        List out;
        std::size_t i = 0;
        for (auto _ : state) {
            benchmark::DoNotOptimize(
                literal::Filter(d, "getLayerByGroup", keys[i++ % keys.size()], out));
        }
    });
    Listing("CLayerDef::getAllLayerID", &S::layers, &CLayerDef::getAllLayerID, true);
    Listing("CLayerDef::getAllLayerGroup", &S::layers, &CLayerDef::getAllLayerGroup, true);

    Find("CEntDef::getEntItemByCode", &S::ents, &CEntDef::getEntItemByCode);
    // getEntItem is measured against the lookup of getEntItemByCode, which has to be named here
    // because the default would be getEntItem.
    Find("CEntDef::getEntItem", &S::ents, &CEntDef::getEntItem, "getEntItemByCode");
    Find("CEntDef::getEntItemByName", &S::ents, &CEntDef::getEntItemByName);
    Listing("CEntDef::getAllEntCode", &S::ents, &CEntDef::getAllEntCode, true);

    Find("CEntAttrDef::getAttrEnt", &S::entAttrs, &CEntAttrDef::getAttrEnt);
    Listing("CEntAttrDef::getAllAttrEntID", &S::entAttrs, &CEntAttrDef::getAllAttrEntID, true);

    Find("CLayerToEntDef::getLayerItem", &S::layerToEnts, &CLayerToEntDef::getLayerItem);
    Listing("CLayerToEntDef::getAllLayerID", &S::layerToEnts, &CLayerToEntDef::getAllLayerID, true);

    Find("CCadSubjectDef::getSubject", &S::subjects, &CCadSubjectDef::getSubject);
    Listing("CCadSubjectDef::getAllCadSubject", &S::subjects, &CCadSubjectDef::getAllCadSubject,
            true);

    Find("CCmdEntIdMapDef::getCmdItemByEntId", &S::commands, &CCmdEntIdMapDef::getCmdItemByEntId);
    Find("CCmdEntIdMapDef::GetItemByCmdName", &S::commands, &CCmdEntIdMapDef::GetItemByCmdName);
    Listing("CCmdEntIdMapDef::GetAllCmdName", &S::commands, &CCmdEntIdMapDef::GetAllCmdName, false);

    Find("CCheckItemDef::getCheckType", &S::checks, &CCheckItemDef::getCheckType);
    Listing("CCheckItemDef::getAllCheckType", &S::checks, &CCheckItemDef::getAllCheckType, true);

    Find("CEntLogicDef::getLogicItem", &S::logic, &CEntLogicDef::getLogicItem);
    Listing("CEntLogicDef::getAllLogicID", &S::logic, &CEntLogicDef::getAllLogicID, true);

    Find("CGisLayerDef::getLayerItem", &S::gisLayers, &CGisLayerDef::getLayerItem);
    // Keyed by the lookup of getLayerItem but delivering a single string, so its literal side is
    // LayerAttrCode, not the general Find that fills a whole record.
    Register("find/CGisLayerDef::getLayerAttrCode/library", [](benchmark::State& state) {
        const CGisLayerDef& d = Loaded(Size(state)).gisLayers;
        const auto keys = SpreadKeys(d, "getLayerItem");
        CString out;
        std::size_t i = 0;
        for (auto _ : state)
            benchmark::DoNotOptimize(d.getLayerAttrCode(keys[i++ % keys.size()], out));
    });
    Register("find/CGisLayerDef::getLayerAttrCode/literal", [](benchmark::State& state) {
        const CGisLayerDef& d = Loaded(Size(state)).gisLayers;
        const auto keys = SpreadKeys(d, "getLayerItem");
        CString out;
        std::size_t i = 0;
        for (auto _ : state)
            benchmark::DoNotOptimize(literal::LayerAttrCode(d, keys[i++ % keys.size()], out));
    });
    Listing("CGisLayerDef::getAllLayerID", &S::gisLayers, &CGisLayerDef::getAllLayerID, true);

    Find("CGisEntAttrDef::getAttrEntItem", &S::gisAttrs, &CGisEntAttrDef::getAttrEntItem);
    Listing("CGisEntAttrDef::getAllAttrID", &S::gisAttrs, &CGisEntAttrDef::getAllAttrID, true);

    Find("CCADtoGISDef::getCADToGISLayerItem", &S::cadToGis, &CCADtoGISDef::getCADToGISLayerItem);
    Find("CCADtoGISDef::getCADToGISLayerItemByLayerCode", &S::cadToGis,
         &CCADtoGISDef::getCADToGISLayerItemByLayerCode);
    // Shares its lookup with the getter registered just before it, so both are asked with the same
    // keys and compared with the same scan.
    Find("CCADtoGISDef::getCADToGISLayerItemFE", &S::cadToGis,
         &CCADtoGISDef::getCADToGISLayerItemFE, "getCADToGISLayerItemByLayerCode");
    Listing("CCADtoGISDef::getAllCADEntityCode", &S::cadToGis, &CCADtoGISDef::getAllCADEntityCode,
            true);
}

}  // namespace

int main(int argc, char** argv) {
    // The smallest size comes first because quick mode keeps only the first. With these defaults
    // the literal listings run at 1000, 10000 and 20000, and the other benchmarks at all four
    // sizes.
    g_options = bench::TakeOptions(argc, argv, {1000, 10000, 20000, 100000});
    // Registering loads nothing; a standard is generated when the first benchmark that needs its
    // size runs, and then stays loaded until the program ends.
    RegisterAll();
    return bench::Run(argc, argv);
}

// Every query of the facade through the library, beside the same query written from the literal
// scans of the lookups it uses, copying each record it needs, on the same records: the facade's
// own objects.
//
// Those objects live as long as the process and load from one directory, so a process measures
// one size (--sizes=N, default 1000); bench/run.sh starts one process per size.
//
// Names: query/<query>/<library|literal>/<records>, and query-listing/... for the two queries
// that list every identifier of a file.

#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "BenchSupport.h"
#include "support/LiteralScan.h"

namespace {

namespace lit = literal::facade;

bench::Options g_options;
// Settle and Query read this while they register, so main sets it before it calls RegisterAll.
std::size_t g_size = 1000;

// As in the getter benchmarks: queries repeated, a literal listing once (and not above
// bench::kLiteralListingsUpTo records).
void Settle(benchmark::internal::Benchmark* b, bool longRunning) {
    // The argument puts the record count into the benchmark's name. The bodies do not read it
    // back, because the records they query are fixed for the whole process.
    b->Arg(static_cast<long>(g_size));
    if (!longRunning) b->Repetitions(g_options.repetitions);
    // A minimum time set on a benchmark takes precedence over the --benchmark_min_time flag. Quick
    // mode relies on that flag being 0, so nothing may be set here in that case.
    if (!g_options.quick && !longRunning) b->MinTime(0.2);
}

// A query asked with each of its prepared arguments in turn, through the library and through
// the literal scan; each call is a callable of one argument that keeps its own out-parameters.
template <class Arg, class Library, class Literal>
void Query(const char* kind, const char* name, const std::vector<Arg>& args, Library library,
           Literal scan) {
    const std::string base = std::string(kind) + "/" + name;
    const bool listing = std::string(kind) == "query-listing";
    // The benchmarks run only after RegisterAll has returned, so the arguments and the callable
    // are captured by value. The lambda is mutable because the callable changes the out-parameters
    // it carries.
    auto* lib = benchmark::RegisterBenchmark(
        (base + "/library").c_str(), [args, library](benchmark::State& state) mutable {
            // The index wraps round the arguments, so args must not be empty. Taking a different
            // key each time keeps one lucky or unlucky position in the file from deciding the
            // result.
            std::size_t i = 0;
            for (auto _ : state) benchmark::DoNotOptimize(library(args[i++ % args.size()]));
        });
    Settle(lib, false);
    // Only the literal side is left out: at 100,000 records a listing still has its library
    // benchmark, while at exactly 20,000 both are registered.
    if (listing && g_size > bench::kLiteralListingsUpTo) return;
    auto* lit = benchmark::RegisterBenchmark(
        (base + "/literal").c_str(), [args, scan](benchmark::State& state) mutable {
            std::size_t i = 0;
            for (auto _ : state) benchmark::DoNotOptimize(scan(args[i++ % args.size()]));
        });
    // The flag is true only for the literal side of a listing; the literal side of an ordinary
    // query is repeated like the library's.
    Settle(lit, listing);
}

// The keys of the lookup of a definition object that the query asks first.
template <class Def>
std::vector<CString> Keys(const Def& def, const char* getter) {
    // The facade takes CString, so the keys are converted here, outside the timed loop. There are
    // 1024 of them whatever the number of records: with 1000 records some positions occur twice,
    // for instance i = 20 and i = 21 both give (i * 1000 + 500) / 1024 = 20.
    std::vector<CString> keys;
    for (const CComString& k : bench::SpreadKeys(def, getter)) keys.emplace_back(k);
    return keys;
}

// Pairs of a record's key (of the outer lookup) and the key (of the nested lookup) of the last
// entry of its nested list: the second-level match scans the whole list.
template <class Def>
std::vector<std::pair<CString, CString>> Pairs(const Def& def, const char* outer,
                                               const char* nested) {
    const cadxmlcfg::FileDescription& file = testing_support::DescriptionOf<Def>();
    // Both lookups are resolved by name from the description of the same file. The outer one
    // supplies the record's key field and the level that leads to the nested list; the nested one
    // supplies only the field to read from an entry.
    const literal::Lookup o = literal::Resolve(file, outer), n = literal::Resolve(file, nested);
    const auto& records = def.Items();
    std::vector<std::pair<CString, CString>> pairs;
    for (const std::size_t i : bench::Spread(records.size())) {
        const literal::NestedOf list{*o.level, &records[i]};
        // A record whose nested list is empty still yields a pair, with a fixed second key. The
        // test also keeps size() - 1 from being taken of an empty list.
        pairs.emplace_back(CString(*o.field->text(&records[i])),
                           list.size() == 0 ? CString("FCODE_00")
                                            : CString(*n.field->text(list.at(list.size() - 1))));
    }
    return pairs;
}

// Needs the definition objects loaded, since the keys are drawn from their records during
// registration. The getter names passed to Keys and Pairs are those of the definition classes,
// which often differ from the facade query's name: getLayerDefByCode, for example, takes its keys
// from getLayerItem.
void RegisterAll() {
    const literal::Defs d{CADXmlCfg::LayerDef(),    CADXmlCfg::EntDef(),
                          CADXmlCfg::AttrDef(),     CADXmlCfg::LayerToEntDef(),
                          CADXmlCfg::GisLayerDef(), CADXmlCfg::GisEntAttrDef(),
                          CADXmlCfg::CADtoGISDef()};
    using Layer = CLayerDef::LayerItem;
    // The listings take no key, but Query divides by the number of arguments. One dummy element
    // gives it something to cycle through, and the lambdas ignore the value.
    const std::vector<int> none = {0};

    // The out-parameter is an init-capture, so it is constructed at registration and reused from
    // call to call; its construction is not part of the measured time. The other queries with
    // out-parameters follow the same pattern.
    Query(
        "query-listing", "getAllLayerGroup", none,
        [a = CStringArray()](int) mutable { return CADXmlCfg::getAllLayerGroup(a); },
        [d, a = CStringArray()](int) mutable { return lit::getAllLayerGroup(d, a); });
    Query(
        "query", "getLayerByGroup", Keys(d.layers, "getLayerByGroup"),
        [a = CStringArray()](const CString& k) mutable { return CADXmlCfg::getLayerByGroup(k, a); },
        [d, a = CStringArray()](const CString& k) mutable {
            return lit::getLayerByGroup(d, k, a);
        });
    Query(
        "query", "getLayerDefByName", Keys(d.layers, "getLayerItemByName"),
        [r = Layer()](const CString& k) mutable { return CADXmlCfg::getLayerDefByName(k, r); },
        [d, r = Layer()](const CString& k) mutable { return lit::getLayerDefByName(d, k, r); });
    Query(
        "query", "getLayerDefByCode", Keys(d.layers, "getLayerItem"),
        [r = Layer()](const CString& k) mutable { return CADXmlCfg::getLayerDefByCode(k, r); },
        [d, r = Layer()](const CString& k) mutable { return lit::getLayerDefByCode(d, k, r); });

    using StringQuery = int (*)(CString, CString&);
    using LiteralStringQuery = int (*)(const literal::Defs&, const CString&, CString&);
    // Wraps the queries that map one string to another. The library functions take their key by
    // value, so the copy of k counts in the library's time, while the literal scans take a
    // reference. The inner lambdas copy d, library and scan, because this helper and the locals it
    // refers to are gone when the benchmarks run.
    const auto strings = [&](const char* name, StringQuery library, LiteralStringQuery scan,
                             std::vector<CString> keys) {
        Query(
            "query", name, keys,
            [library, s = CString()](const CString& k) mutable { return library(k, s); },
            [d, scan, s = CString()](const CString& k) mutable { return scan(d, k, s); });
    };
    strings("getEntityDesByCode", CADXmlCfg::getEntityDesByCode, lit::getEntityDesByCode,
            Keys(d.ents, "getEntItemByCode"));
    strings("getEntityCodeByDes", CADXmlCfg::getEntityCodeByDes, lit::getEntityCodeByDes,
            Keys(d.ents, "getEntItemByName"));
    // Asks with the same entity codes as getEntityDesByCode above and getEntityLayerByCode below,
    // so the times of the three can be compared directly.
    strings("getCadAttrCodebyCode", CADXmlCfg::getCadAttrCodebyCode, lit::getCadAttrCodebyCode,
            Keys(d.ents, "getEntItemByCode"));
    strings("getEntityLayerByCode", CADXmlCfg::getEntityLayerByCode, lit::getEntityLayerByCode,
            Keys(d.ents, "getEntItemByCode"));
    Query(
        "query-listing", "getCurEntityClass", none,
        [a = CStringArray()](int) mutable { return CADXmlCfg::getCurEntityClass(a); },
        [d, a = CStringArray()](int) mutable { return lit::getCurEntityClass(d, a); });
    Query(
        "query", "getEntityTypeByLayer", Keys(d.layerToEnts, "getLayerItem"),
        [a = CStringArray(), b = CStringArray()](const CString& k) mutable {
            return CADXmlCfg::getEntityTypeByLayer(k, a, b);
        },
        [d, a = CStringArray(), b = CStringArray()](const CString& k) mutable {
            return lit::getEntityTypeByLayer(d, k, a, b);
        });
    // The query appends; the vector is emptied before each call on both sides.
    Query(
        "query", "getEntityAttrDefByCode", Keys(d.entAttrs, "getAttrEnt"),
        [v = std::vector<CEntAttrDef::AttrItem>()](const CString& k) mutable {
            // clear keeps the vector's capacity, so after the first calls the timing covers the
            // lookup and the copying of records rather than growth of the buffer. Without it the
            // vector would get longer with each iteration.
            v.clear();
            return CADXmlCfg::getEntityAttrDefByCode(k, v);
        },
        [d, v = std::vector<CEntAttrDef::AttrItem>()](const CString& k) mutable {
            v.clear();
            return lit::getEntityAttrDefByCode(d, k, v);
        });
    // The second key is that of the last nested entry, so the literal scan has to pass over the
    // whole list of the record before it matches.
    Query(
        "query", "getFieldAttrDef", Pairs(d.entAttrs, "getAttrEnt", "getFieldAttrDef"),
        [r = CEntAttrDef::AttrItem()](const std::pair<CString, CString>& k) mutable {
            return CADXmlCfg::getFieldAttrDef(k.first, k.second, r);
        },
        [d, r = CEntAttrDef::AttrItem()](const std::pair<CString, CString>& k) mutable {
            return lit::getFieldAttrDef(d, k.first, k.second, r);
        });

    Query(
        "query", "getGisLayerDef", Keys(d.gisLayers, "getLayerItem"),
        [r = CGisLayerDef::LayerItem()](const CString& k) mutable {
            return CADXmlCfg::getGisLayerDef(k, r);
        },
        [d, r = CGisLayerDef::LayerItem()](const CString& k) mutable {
            return lit::getGisLayerDef(d, k, r);
        });
    strings("code2AttrCode", CADXmlCfg::code2AttrCode, lit::code2AttrCode,
            Keys(d.gisLayers, "getLayerItem"));
    // The keys are drawn from the GIS layers, although the items returned are those of the GIS
    // attribute definition: the query starts from a layer.
    Query(
        "query", "getGisLayerAttrDef", Keys(d.gisLayers, "getLayerItem"),
        [v = std::vector<CGisEntAttrDef::AttrItem>()](const CString& k) mutable {
            return CADXmlCfg::getGisLayerAttrDef(k, v);
        },
        [d, v = std::vector<CGisEntAttrDef::AttrItem>()](const CString& k) mutable {
            return lit::getGisLayerAttrDef(d, k, v);
        });

    using FieldQuery = int (*)(CString, CString, CString&);
    using LiteralFieldQuery =
        int (*)(const literal::Defs&, const CString&, const CString&, CString&);
    // The counterpart of strings for queries with two keys, a record's and a nested entry's. Here
    // the library functions take both keys by value, so each call copies two strings.
    const auto fields = [&](const char* name, FieldQuery library, LiteralFieldQuery scan,
                            std::vector<std::pair<CString, CString>> pairs) {
        Query(
            "query", name, pairs,
            [library, s = CString()](const std::pair<CString, CString>& k) mutable {
                return library(k.first, k.second, s);
            },
            [d, scan, s = CString()](const std::pair<CString, CString>& k) mutable {
                return scan(d, k.first, k.second, s);
            });
    };
    // This query and the next share the outer lookup but match different nested lookups. Each
    // therefore needs pairs of its own, with the second key read from the field that its nested
    // lookup compares.
    fields("getGisFieldCodeByName", CADXmlCfg::getGisFieldCodeByName, lit::getGisFieldCodeByName,
           Pairs(d.gisAttrs, "getAttrEntItem", "getGisFieldCodeByName"));
    fields("getGisFieldNameByCode", CADXmlCfg::getGisFieldNameByCode, lit::getGisFieldNameByCode,
           Pairs(d.gisAttrs, "getAttrEntItem", "getGisFieldNameByCode"));
    Query(
        "query", "getEntityGISAttrMap", Keys(d.cadToGis, "getCADToGISLayerItem"),
        [v = std::vector<CCADtoGISDef::AttrItem>()](const CString& k) mutable {
            return CADXmlCfg::getEntityGISAttrMap(k, v);
        },
        [d, v = std::vector<CCADtoGISDef::AttrItem>()](const CString& k) mutable {
            return lit::getEntityGISAttrMap(d, k, v);
        });
    strings("getGISLayerCode", CADXmlCfg::getGISLayerCode, lit::getGISLayerCode,
            Keys(d.cadToGis, "getCADToGISLayerItemByLayerCode"));
    strings("CAD2GisLayer", CADXmlCfg::CAD2GisLayer, lit::CAD2GisLayer,
            Keys(d.cadToGis, "getCADToGISLayerItemByLayerCode"));
    // Built once and used by both queries below, which therefore answer for exactly the same
    // pairs.
    const auto mappingPairs =
        Pairs(d.cadToGis, "getCADToGISLayerItemByLayerCode", "getCadFCodeByGisFCode");
    fields("getCadFCodeByGisFCode", CADXmlCfg::getCadFCodeByGisFCode, lit::getCadFCodeByGisFCode,
           mappingPairs);
    // The result is only the return value, so these lambdas hold no out-parameter and need not be
    // mutable.
    Query(
        "query", "IsGisFieldNatrueAttr", mappingPairs,
        [](const std::pair<CString, CString>& k) {
            return CADXmlCfg::IsGisFieldNatrueAttr(k.first, k.second);
        },
        [d](const std::pair<CString, CString>& k) {
            return lit::IsGisFieldNatrueAttr(d, k.first, k.second);
        });
}

}  // namespace

int main(int argc, char** argv) {
    g_options = bench::TakeOptions(argc, argv, {1000});
    // The default list has one entry and quick mode keeps one, so only a --sizes with several
    // numbers, such as --sizes=1000,20000, ends here. The exit code is the one used for a bad
    // argument.
    if (g_options.sizes.size() != 1) {
        std::fprintf(stderr, "%s: one size per process (--sizes=N)\n", argv[0]);
        return 2;
    }
    g_size = g_options.sizes[0];
    // Before any accessor: the facade reads its files from here for the rest of the process.
    ::setenv("CADXMLCFG_DIR", bench::Standard(g_size).dir.c_str(), 1);
    // Checked before registration because RegisterAll draws keys from these objects at once, and
    // Spread must not be called for zero records.
    if (!CADXmlCfg::LayerDef().IsLoad() || !CADXmlCfg::EntDef().IsLoad() ||
        !CADXmlCfg::AttrDef().IsLoad() || !CADXmlCfg::LayerToEntDef().IsLoad() ||
        !CADXmlCfg::GisLayerDef().IsLoad() || !CADXmlCfg::GisEntAttrDef().IsLoad() ||
        !CADXmlCfg::CADtoGISDef().IsLoad()) {
        std::fprintf(stderr, "%s: the generated standard did not load\n", argv[0]);
        return 1;
    }
    RegisterAll();
    return bench::Run(argc, argv);
}

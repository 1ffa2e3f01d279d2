// Allocation failure at every point of a load. This program replaces the global operator new
// (and new[]) with one that, once armed, throws std::bad_alloc at the n-th allocation; for
// every n through a whole Load of each sample file the exception must reach the caller, the
// object must stay unloaded and empty, nothing may leak, and the next Load must succeed.
//
// Only the library's C++ allocations go through operator new; libxml2 allocates with malloc,
// so its failures are not simulated here. The replaced operator delete frees what the replaced
// operator new took (with malloc), as the default does; it also counts, so that a leak shows
// without a leak checker. Under AddressSanitizer, LeakSanitizer checks the whole run at exit.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <new>
#include <string>
#include <vector>

#include <cadxmlcfg/cadxmlcfg.h>

#include "hostile/SampleStandard.h"
#include "support/TempDir.h"

namespace {

std::atomic<long> g_countdown{0};  // 0: disarmed; else the allocations left until the failure
std::atomic<long> g_live{0};       // allocations taken and not yet given back

void* Allocate(std::size_t size) {
    if (g_countdown.load(std::memory_order_relaxed) > 0 &&
        g_countdown.fetch_sub(1, std::memory_order_relaxed) == 1)
        return nullptr;
    void* p = std::malloc(size ? size : 1);
    if (p) g_live.fetch_add(1, std::memory_order_relaxed);
    return p;
}

void* AllocateAligned(std::size_t size, std::align_val_t align) {
    if (g_countdown.load(std::memory_order_relaxed) > 0 &&
        g_countdown.fetch_sub(1, std::memory_order_relaxed) == 1)
        return nullptr;
    const std::size_t a = static_cast<std::size_t>(align);
    void* p = std::aligned_alloc(a, (size + a - 1) / a * a);
    if (p) g_live.fetch_add(1, std::memory_order_relaxed);
    return p;
}

// What the replaced operator new took with malloc goes back with free; g++ cannot see that the
// two are paired once they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void Release(void* p) {
    if (!p) return;
    g_live.fetch_sub(1, std::memory_order_relaxed);
    std::free(p);
}

}  // namespace

void* operator new(std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) {
    if (void* p = Allocate(size)) return p;
    throw std::bad_alloc();
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept { return Allocate(size); }
void* operator new(std::size_t size, std::align_val_t align) {
    if (void* p = AllocateAligned(size, align)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size, std::align_val_t align) {
    if (void* p = AllocateAligned(size, align)) return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { Release(p); }
void operator delete[](void* p) noexcept { Release(p); }
void operator delete(void* p, std::size_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t) noexcept { Release(p); }
void operator delete(void* p, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::align_val_t) noexcept { Release(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { Release(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { Release(p); }

namespace {

// What one armed load did.
struct Attempt {
    bool threw = false;     // std::bad_alloc reached the caller
    bool failed = false;    // the armed allocation was reached
    bool returned = false;  // Load returned without an exception
    int result = 0;
    bool unloadedAndEmpty = true;  // after the exception: not loaded, no records, getters 0
    long leaked = 0;
};

// One definition class: loads from a path, and says whether a fresh or failed object is
// unloaded and empty through every getter.
struct Subject {
    const char* file;
    std::function<Attempt(const std::string& path, long n)> attempt;
    std::function<bool(const std::string& path)> loadsAfterwards;
};

template <class Def, class Probe>
Subject Make(const char* file, Probe unloadedAndEmpty) {
    Subject s;
    s.file = file;
    s.attempt = [unloadedAndEmpty](const std::string& path, long n) {
        Attempt a;
        const long before = g_live.load();
        {
            Def def;
            const CComString where(path.c_str());
            g_countdown.store(n);
            try {
                a.result = def.Load(where);
                a.returned = true;
            } catch (const std::bad_alloc&) {
                a.threw = true;
            }
            a.failed = g_countdown.load() <= 0;
            g_countdown.store(0);
            if (a.threw) {
                a.unloadedAndEmpty = !def.IsLoad() && def.Items().empty() && unloadedAndEmpty(def);
            }
        }
        a.leaked = g_live.load() - before;
        return a;
    };
    s.loadsAfterwards = [](const std::string& path) {
        Def def;
        // An object whose load failed is loaded by its next Load.
        g_countdown.store(1);
        try {
            def.Load(path.c_str());
        } catch (const std::bad_alloc&) {
        }
        g_countdown.store(0);
        return !def.IsLoad() && def.Load(path.c_str()) == 1 && !def.Items().empty();
    };
    return s;
}

using List = _StringVectorImpl<CComString>;

// Every getter answers 0 and leaves its out-parameters alone.
std::vector<Subject> Subjects() {
    return {
        Make<CLayerDef>("CADLayerSet.xml",
                        [](const CLayerDef& d) {
                            CLayerDef::LayerItem item;
                            List l{"x"};
                            return !d.getLayerItem("JTSS", item) &&
                                   !d.getLayerItemByName("居民地", item) &&
                                   d.getLayerName("JTSS").IsEmpty() && !d.getAllLayerID(l) &&
                                   !d.getAllLayerGroup(l) && !d.getLayerByGroup("Traffic", l) &&
                                   l.size() == 1 && item.LayerID.IsEmpty();
                        }),
        Make<CEntDef>("CADEntSet.xml",
                      [](const CEntDef& d) {
                          CEntDef::EntItem item;
                          List l{"x"};
                          return !d.getEntItemByCode("410101", item) &&
                                 !d.getEntItem("410101", item) &&
                                 !d.getEntItemByName("房屋", item) && !d.getAllEntCode(l) &&
                                 l.size() == 1 && item.Code.IsEmpty();
                      }),
        Make<CEntAttrDef>("CADEntAttrSet.xml",
                          [](const CEntAttrDef& d) {
                              CEntAttrDef::AttrEnt set;
                              List l{"x"};
                              return !d.getAttrEnt("ATT_ROAD", set) && !d.getAllAttrEntID(l) &&
                                     l.size() == 1 && set.AttrItems.empty();
                          }),
        Make<CLayerToEntDef>("CADLayerToEntSet.xml",
                             [](const CLayerToEntDef& d) {
                                 CLayerToEntDef::LayerEntItem item;
                                 List l{"x"};
                                 return !d.getLayerItem("JTSS", item) && !d.getAllLayerID(l) &&
                                        l.size() == 1 && item.EntItems.empty();
                             }),
        Make<CCadSubjectDef>("CADEntSubjectSet.xml",
                             [](const CCadSubjectDef& d) {
                                 CCadSubjectDef::CadSubject s;
                                 List l{"x"};
                                 return !d.getSubject("Roads", s) && !d.getAllCadSubject(l) &&
                                        l.size() == 1 && s.IDList.empty();
                             }),
        Make<CCmdEntIdMapDef>("CADCmdEntIDMap.xml",
                              [](const CCmdEntIdMapDef& d) {
                                  CCmdEntIdMapDef::CmdMapItem item;
                                  List l{"x"};
                                  return !d.getCmdItemByEntId("410101", item) &&
                                         !d.GetItemByCmdName("DrawRoad", item) &&
                                         !d.GetAllCmdName(l) && l.size() == 1 &&
                                         item.EntId.IsEmpty();
                              }),
        Make<CCheckItemDef>("CADCheckItemSet.xml",
                            [](const CCheckItemDef& d) {
                                CCheckItemDef::CheckType t;
                                List l{"x"};
                                return !d.getCheckType("Topology", t) && !d.getAllCheckType(l) &&
                                       l.size() == 1 && t.CheckItems.empty();
                            }),
        Make<CEntLogicDef>("CADLogicSet.xml",
                           [](const CEntLogicDef& d) {
                               CEntLogicDef::LogicItem item;
                               List l{"x"};
                               return !d.getLogicItem("L001", item) && !d.getAllLogicID(l) &&
                                      l.size() == 1 && item.ID.IsEmpty();
                           }),
        Make<CGisLayerDef>("GISLayerDef.xml",
                           [](const CGisLayerDef& d) {
                               CGisLayerDef::LayerItem item;
                               CString code("x");
                               List l{"x"};
                               return !d.getLayerItem("LRDL", item) &&
                                      !d.getLayerAttrCode("LRDL", code) && !d.getAllLayerID(l) &&
                                      l.size() == 1 && code == "x" && item.Code.IsEmpty();
                           }),
        Make<CGisEntAttrDef>("GISAttDef.xml",
                             [](const CGisEntAttrDef& d) {
                                 CGisEntAttrDef::AttrEnt set;
                                 List l{"x"};
                                 return !d.getAttrEntItem("GA_ROAD", set) && !d.getAllAttrID(l) &&
                                        l.size() == 1 && set.AttrItems.empty();
                             }),
        Make<CCADtoGISDef>("CADtoGISDef.xml",
                           [](const CCADtoGISDef& d) {
                               CCADtoGISDef::CADToGISLayerItem item;
                               List l{"x"};
                               return !d.getCADToGISLayerItem("410101", item) &&
                                      !d.getCADToGISLayerItemByLayerCode("LRDL", item) &&
                                      !d.getCADToGISLayerItemFE("LRDL", item) &&
                                      !d.getAllCADEntityCode(l) && l.size() == 1 &&
                                      item.Attributes.empty();
                           }),
    };
}

// Fails each allocation of a load of every file in dir in turn; returns the number covered.
long FailEachAllocation(const std::string& dir) {
    long covered = 0;
    for (const Subject& s : Subjects()) {
        SCOPED_TRACE(dir + "/" + s.file);
        const std::string path = dir + "/" + s.file;
        long n = 1;
        for (;; ++n) {
            const Attempt a = s.attempt(path, n);
            if (!a.failed) {
                // The whole load needed fewer than n allocations and succeeded.
                EXPECT_TRUE(a.returned && a.result == 1) << "unarmed load, n = " << n;
                EXPECT_EQ(a.leaked, 0) << "n = " << n;
                break;
            }
            if (!a.threw || !a.unloadedAndEmpty || a.leaked != 0) {
                ADD_FAILURE() << "allocation " << n << ": "
                              << (!a.threw              ? "the exception did not reach the caller"
                                  : !a.unloadedAndEmpty ? "the object is not unloaded and empty"
                                                        : "allocations leaked: ")
                              << (a.leaked ? std::to_string(a.leaked) : std::string());
                break;
            }
        }
        std::printf("[ alloc    ] %-22s %6ld allocations, each failed in turn\n", s.file, n - 1);
        covered += n - 1;
        EXPECT_GT(n, 1) << "the load allocated nothing";
        EXPECT_TRUE(s.loadsAfterwards(path));
    }
    return covered;
}

TEST(AllocationFailure, EveryAllocationOfEveryLoadFailsCleanly) {
    testing_support::TempDir dir;
    ASSERT_TRUE(sample_standard::WriteAll(dir.path()));
    const long small = FailEachAllocation(dir.path());
    std::printf("[ alloc    ] small standard: %ld allocation failures covered\n", small);
    const long sample = FailEachAllocation(testing_support::SourceDir() + "/examples/cfg");
    std::printf("[ alloc    ] examples/cfg: %ld allocation failures covered\n", sample);
}

}  // namespace

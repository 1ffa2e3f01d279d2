// Sixteen threads call every query of the facade (and a getter of each definition no query
// reaches) from a fresh process while the definitions load. Each scenario runs in a process of
// its own (a death-test child), since loaded definitions stay loaded; run under
// ThreadSanitizer, a data race fails the child.

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <cadxmlcfg/cadxmlcfg.h>

#include "hostile/SampleStandard.h"
#include "support/TempDir.h"

namespace {

// StartLine waits for exactly this many arrivals, so a scenario that uses it must start kThreads
// threads. With fewer, those that arrived would spin forever.
constexpr int kThreads = 16;

/// What a query answered: the answer of the sample standard, the answer of a definition not
/// loaded yet, or anything else.
enum class Answer { Right, NotYet, Wrong };

// The right answer is tested first, and whatever fits neither description is Wrong. A query that
// returns 1 with a half-filled list, for example, is neither right nor not yet.
Answer Judge(bool right, bool notYet) {
    return right ? Answer::Right : notYet ? Answer::NotYet : Answer::Wrong;
}

// Order counts as well as content. The size is compared first, which keeps the index into expected
// within range.
bool Equal(const CStringArray& a, const std::vector<std::string>& expected) {
    if (a.GetSize() != static_cast<int>(expected.size())) return false;
    for (int i = 0; i < a.GetSize(); ++i) {
        if (a[i].str() != expected[static_cast<std::size_t>(i)]) return false;
    }
    return true;
}

// The name is for the fault message. Each call of ask makes its own out-parameters, so the threads
// can share one table without sharing any result.
struct Query {
    const char* name;
    std::function<Answer()> ask;
};

// A find query: found with the right answer, or 0 with the out-parameter untouched.
Answer Find(int found, const CString& out, const char* expected) {
    // Mixed results fall through to Wrong: a 1 with the marker still in place, or a 0 with the
    // text changed.
    return Judge(found == 1 && out == expected, found == 0 && out == "untouched");
}

const std::vector<Query>& Queries() {
    // A local static is initialised once even when several threads get here together, and the
    // table is only read after that.
    static const std::vector<Query> queries = {
        {"getAllLayerGroup",
         [] {
             CStringArray groups;
             // The stale entry shows that the query empties the list first. If it only appended,
             // the loaded answer would have three entries instead of two, and the unloaded one
             // would have one instead of none.
             groups.Add("stale");
             const int r = CADXmlCfg::getAllLayerGroup(groups);
             // This query returns 1 whether or not the definition is loaded, so only the content
             // of the list tells the two states apart.
             return Judge(r == 1 && Equal(groups, {"Traffic", "Buildings"}),
                          r == 1 && groups.GetSize() == 0);
         }},
        {"getLayerByGroup",
         [] {
             CStringArray layers;
             // Asked in capitals although the group is spelled "Buildings": the lookup must ignore
             // letter case.
             const int r = CADXmlCfg::getLayerByGroup("BUILDINGS", layers);
             return Judge(r == 1 && Equal(layers, {"JMD", "DLSS"}),
                          r == 1 && layers.GetSize() == 0);
         }},
        {"getLayerDefByName",
         [] {
             CLayerDef::LayerItem layer;
             const int r = CADXmlCfg::getLayerDefByName("居民地", layer);
             // The second entry holds a "|" inside quotation marks. It has to stay one entry,
             // quotes included, for the size to be 2.
             return Judge(r == 1 && layer.LayerID == "JMD" && layer.EntType.size() == 2 &&
                              layer.EntType[1] == "\"A|B\"" && layer.IsClose == 1,
                          r == 0 && layer.LayerID.IsEmpty());
         }},
        {"getLayerDefByCode",
         [] {
             CLayerDef::LayerItem layer;
             const int r = CADXmlCfg::getLayerDefByCode("jtss", layer);
             // Checks numbers beside the text, so a record found but only partly filled counts as
             // Wrong.
             return Judge(r == 1 && layer.LayerName == "交通设施" && layer.Color == 8 &&
                              layer.LineWidth == 25,
                          r == 0 && layer.LayerID.IsEmpty());
         }},
        {"getEntityDesByCode",
         [] {
             CString des("untouched");
             return Find(CADXmlCfg::getEntityDesByCode("410101", des), des, "道路边线");
         }},
        {"getEntityCodeByDes",
         [] {
             CString code("untouched");
             return Find(CADXmlCfg::getEntityCodeByDes("房屋", code), code, "310101");
         }},
        {"getCadAttrCodebyCode",
         [] {
             CString attr("untouched");
             return Find(CADXmlCfg::getCadAttrCodebyCode("310101", attr), attr, "ATT_HOUSE");
         }},
        {"getEntityLayerByCode",
         [] {
             CString layer("untouched");
             // The expected text is the layer's name and not its id, so the answer joins the
             // entity and the layer definitions. It stays "not yet" until both of them are loaded.
             return Find(CADXmlCfg::getEntityLayerByCode("410101", layer), layer, "交通设施");
         }},
        {"getCurEntityClass",
         [] {
             CStringArray codes;
             const int r = CADXmlCfg::getCurEntityClass(codes);
             // As with the groups, the return value is 1 in both states. The codes are expected in
             // this order.
             return Judge(r == 1 && Equal(codes, {"410101", "310101", "990000"}),
                          r == 1 && codes.GetSize() == 0);
         }},
        {"getEntityTypeByLayer",
         [] {
             CStringArray codes, descriptions;
             const int r = CADXmlCfg::getEntityTypeByLayer("JTSS", codes, descriptions);
             // Until the entity definitions load, every entry of the layer is skipped.
             return Judge(r == 1 && Equal(codes, {"410101"}) && Equal(descriptions, {"道路边线"}),
                          codes.GetSize() == 0 && descriptions.GetSize() == 0);
         }},
        {"getEntityAttrDefByCode",
         [] {
             std::vector<CEntAttrDef::AttrItem> items;
             const int r = CADXmlCfg::getEntityAttrDefByCode("ATT_ROAD", items);
             return Judge(r == 1 && items.size() == 2 && items[0].ID == "DLMC" &&
                              items[0].IsMust == 1 && items[1].DefaultValue == "7.5" &&
                              items[1].AttrLen == 8,
                          r == 0 && items.empty());
         }},
        {"getFieldAttrDef",
         [] {
             CEntAttrDef::AttrItem item;
             const int r = CADXmlCfg::getFieldAttrDef("ATT_ROAD", "kd", item);
             return Judge(r == 1 && item.AttrEName == "Width" && item.AttrType == "Double",
                          r == 0 && item.ID.IsEmpty());
         }},
        {"getGisLayerDef",
         [] {
             CGisLayerDef::LayerItem layer;
             const int r = CADXmlCfg::getGisLayerDef("LRDL", layer);
             // MaxX can be compared with == because 1000.5 has an exact binary value. A sample
             // value such as 0.1 would need more care.
             return Judge(r == 1 && layer.AttrCode == "GA_ROAD" && layer.MaxX == 1000.5 &&
                              layer.LayerType == 2,
                          r == 0 && layer.Code.IsEmpty());
         }},
        {"code2AttrCode",
         [] {
             CString attr("untouched");
             return Find(CADXmlCfg::code2AttrCode("RESA", attr), attr, "GA_HOUSE");
         }},
        {"getGisLayerAttrDef",
         [] {
             std::vector<CGisEntAttrDef::AttrItem> items;
             const int r = CADXmlCfg::getGisLayerAttrDef("LRDL", items);
             return Judge(
                 r == 1 && items.size() == 2 && items[0].AttrCode == "GB" && items[1].Length == 40,
                 r == 0 && items.empty());
         }},
        {"getGisFieldCodeByName",
         [] {
             CString code("untouched");
             // The first argument is the attribute code, which getGisLayerDef above gives as
             // GA_ROAD, and not the layer code LRDL.
             return Find(CADXmlCfg::getGisFieldCodeByName("GA_ROAD", "名称", code), code, "NAME");
         }},
        {"getGisFieldNameByCode",
         [] {
             CString name("untouched");
             return Find(CADXmlCfg::getGisFieldNameByCode("GA_ROAD", "gb", name), name, "分类码");
         }},
        {"getEntityGISAttrMap",
         [] {
             std::vector<CCADtoGISDef::AttrItem> pairs;
             const int r = CADXmlCfg::getEntityGISAttrMap("410101", pairs);
             return Judge(r == 1 && pairs.size() == 2 && pairs[0].GISAttCode == "GB" &&
                              pairs[0].IsNatrueAttr == 1,
                          r == 0 && pairs.empty());
         }},
        {"getGISLayerCode",
         [] {
             CString code("untouched");
             // The right answer equals the argument, so the marker text is what shows that the
             // query really wrote it.
             return Find(CADXmlCfg::getGISLayerCode("RESA", code), code, "RESA");
         }},
        {"CAD2GisLayer",
         [] {
             CString code("untouched");
             return Find(CADXmlCfg::CAD2GisLayer("LRDL", code), code, "410101");
         }},
        {"getCadFCodeByGisFCode",
         [] {
             CString code("untouched");
             return Find(CADXmlCfg::getCadFCodeByGisFCode("LRDL", "name", code), code, "DLMC");
         }},
        {"IsGisFieldNatrueAttr",
         [] {
             const int r = CADXmlCfg::IsGisFieldNatrueAttr("LRDL", "GB");
             // With no out-parameter, a 0 can only be read as "not yet". A loaded definition that
             // answered 0 still fails, since both scenarios in the end demand the answer 1.
             return Judge(r == 1, r == 0);
         }},
        // The definitions that no query reaches, through their accessors.
        {"CheckDef().getCheckType",
         [] {
             CCheckItemDef::CheckType type;
             const int r = CADXmlCfg::CheckDef().getCheckType("Topology", type);
             return Judge(
                 r == 1 && type.CheckItems.size() == 2 && type.CheckItems[0].CommandParam == "0.01",
                 r == 0 && type.Title.IsEmpty());
         }},
        {"LogicDef().getLogicItem",
         [] {
             CEntLogicDef::LogicItem item;
             const int r = CADXmlCfg::LogicDef().getLogicItem("L002", item);
             return Judge(r == 1 && item.Message == "房屋不相交", r == 0 && item.ID.IsEmpty());
         }},
        {"CadSubjectDef().getSubject",
         [] {
             CCadSubjectDef::CadSubject subject;
             const int r = CADXmlCfg::CadSubjectDef().getSubject("Roads", subject);
             return Judge(r == 1 && subject.IDList.size() == 2 && subject.IDList[1] == "410102",
                          r == 0 && subject.ID.IsEmpty());
         }},
        {"CmdEntIDMapDef().GetItemByCmdName",
         [] {
             CCmdEntIdMapDef::CmdMapItem item;
             const int r = CADXmlCfg::CmdEntIDMapDef().GetItemByCmdName("drawhouse", item);
             return Judge(r == 1 && item.EntId == "310101", r == 0 && item.EntId.IsEmpty());
         }},
    };
    return queries;
}

// Adds eleven results of 0 or 1, so 11 means that everything is loaded. The accessors try to load
// a definition that is not loaded yet, so calling this function is itself an attempt to load all
// of them.
int LoadedDefinitions() {
    return CADXmlCfg::LayerDef().IsLoad() + CADXmlCfg::EntDef().IsLoad() +
           CADXmlCfg::AttrDef().IsLoad() + CADXmlCfg::LayerToEntDef().IsLoad() +
           CADXmlCfg::CadSubjectDef().IsLoad() + CADXmlCfg::CmdEntIDMapDef().IsLoad() +
           CADXmlCfg::CheckDef().IsLoad() + CADXmlCfg::LogicDef().IsLoad() +
           CADXmlCfg::GisLayerDef().IsLoad() + CADXmlCfg::GisEntAttrDef().IsLoad() +
           CADXmlCfg::CADtoGISDef().IsLoad();
}

// Collects the first few faults the threads find.
class Faults {
  public:
    void Add(const std::string& fault) {
        std::lock_guard<std::mutex> lock(m_lock);
        // Every fault is counted but only the first ten are printed. One broken query could
        // otherwise print a line for each of 16 threads in each of 20 rounds.
        if (++m_count <= 10) std::fprintf(stderr, "%s\n", fault.c_str());
    }
    int Count() {
        // The lock is needed for reading too, since the main thread asks while the others may
        // still add faults.
        std::lock_guard<std::mutex> lock(m_lock);
        return m_count;
    }

  private:
    std::mutex m_lock;
    int m_count = 0;
};

// Lets the threads go at once, so that their first calls meet the first loads.
class StartLine {
  public:
    // Counts the caller in and spins until all have come; yielding lets the rest arrive when there
    // are fewer cores than threads. The counter never goes back, so a StartLine serves for one
    // start only.
    void Arrive() {
        m_waiting.fetch_add(1);
        while (m_waiting.load() < kThreads) std::this_thread::yield();
    }

  private:
    std::atomic<int> m_waiting{0};
};

/// The files are in place before the first call: every answer of every thread, the very first
/// included, is the sample standard's, since a caller that meets a first load in progress
/// waits for it.
int EveryAnswerRightFromTheFirstCall() {
    int faults = 0;
    {
        testing_support::TempDir dir;
        // Exit code 2 tells a failed setup from wrong answers, which give 1.
        if (!sample_standard::WriteAll(dir.path())) return 2;
        ::setenv("CADXMLCFG_DIR", dir.path().c_str(), 1);
        Faults found;
        StartLine start;
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            // t is copied because the loop goes on changing it while the thread runs. The rest is
            // captured by reference, which holds because the threads are joined before those
            // objects go out of scope.
            threads.emplace_back([&, t] {
                start.Arrive();
                const std::vector<Query>& queries = Queries();
                for (int round = 0; round < 20; ++round) {
                    // Each thread starts at another query, so several first loads overlap.
                    for (std::size_t i = 0; i < queries.size(); ++i) {
                        // The start is shifted by the thread's number and wraps around. Thread 15
                        // begins at query 15 of the 26 and reaches query 0 at i = 11, so it still
                        // asks each query once a round.
                        const Query& q =
                            queries[(i + static_cast<std::size_t>(t)) % queries.size()];
                        // NotYet is a fault here as well: with the files in place, no caller may
                        // see a definition that is still loading.
                        if (q.ask() != Answer::Right)
                            found.Add(std::string(q.name) + ": not the right answer in round " +
                                      std::to_string(round));
                    }
                }
            });
        }
        for (std::thread& th : threads) th.join();
        // Read after the joins, when no thread can add a fault any more.
        faults = found.Count();
        if (LoadedDefinitions() != 11) ++faults;
    }
    // The count is reduced to 0 or 1 because an exit status keeps only its low eight bits: 256
    // faults would otherwise look like success.
    return faults == 0 ? 0 : 1;
}

/// The files are missing at first: the threads see the answers of unloaded definitions and
/// every accessor call tries the file again; once the files are written, each definition loads
/// once, and a query that has answered right never answers otherwise again.
int RetriedUntilTheFilesAreWritten() {
    int faults = 0;
    {
        testing_support::TempDir dir;
        ::setenv("CADXMLCFG_DIR", dir.path().c_str(), 1);
        Faults found;
        StartLine start;
        std::atomic<int> roundsWithoutFiles{0};
        // Set just before the files are written, so true means that they may be there. While it is
        // false, no query can have a right answer.
        std::atomic<bool> written{false};
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                start.Arrive();
                const std::vector<Query>& queries = Queries();
                // Belongs to one thread, so it needs no lock. It remembers which queries this
                // thread has already seen answered right.
                std::vector<bool> right(queries.size(), false);
                int roundsWithFiles = 0;
                for (bool allRight = false; !allRight;) {
                    // Read once for the whole round. The files may appear in the middle of a
                    // round, which is why the check of each answer reads the flag again.
                    const bool filesThere = written.load();
                    // Once the files are there, a few rounds see every definition loaded.
                    if (filesThere && ++roundsWithFiles > 1000) {
                        // Reached after 1000 rounds with the files announced, so a definition that
                        // never loads ends as a failure and not as a hang.
                        found.Add("the definitions never all loaded");
                        return;
                    }
                    allRight = true;
                    for (std::size_t i = 0; i < queries.size(); ++i) {
                        const std::size_t k = (i + static_cast<std::size_t>(t)) % queries.size();
                        const Answer a = queries[k].ask();
                        // Three faults are caught: a wrong answer, a step back from right to not
                        // yet, and a right answer while the flag is still false. The flag is read
                        // after the answer was taken, so files that appear during the call are not
                        // reported.
                        if (a == Answer::Wrong || (a == Answer::NotYet && right[k]) ||
                            (a == Answer::Right && !filesThere && !written.load()))
                            found.Add(std::string(queries[k].name) + ": out of turn");
                        right[k] = right[k] || a == Answer::Right;
                        // One answer that is not right keeps the thread going, so it leaves only
                        // after a complete round of right answers.
                        allRight = allRight && a == Answer::Right;
                    }
                    // Only rounds that began without the files count; the main thread waits for 3
                    // * 16 = 48 of them in total before it goes on.
                    if (!filesThere) roundsWithoutFiles.fetch_add(1);
                    // A fault found by any thread ends them all at the close of their round, so
                    // the joins below cannot wait forever.
                    if (found.Count() > 0) return;
                }
            });
        }
        // Every thread has tried, and failed, more than once before the files appear.
        while (roundsWithoutFiles.load() < 3 * kThreads && found.Count() == 0)
            std::this_thread::yield();
        // Must come before the files are written: the count goes through the accessors and would
        // load whatever is already there.
        if (LoadedDefinitions() != 0) found.Add("a definition loaded without its file");
        // The flag goes up before the files are written. The other way round, a thread could load
        // a fresh file and answer right while the flag is still false, and be reported as out of
        // turn.
        written.store(true);
        // The fault added here also stops the threads, which would otherwise keep trying until
        // their limit.
        if (!sample_standard::WriteAll(dir.path())) found.Add("could not write the files");
        for (std::thread& th : threads) th.join();
        faults = found.Count();
        if (LoadedDefinitions() != 11) ++faults;
    }
    return faults == 0 ? 0 : 1;
}

TEST(ThreadFacade, SixteenThreadsGetTheRightAnswersWhileTheFilesLoad) {
    // In this style the child runs the test program anew instead of going on from a fork of the
    // parent, so it starts with no definition loaded and no thread running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The scenario's result becomes the child's exit code, and only a normal exit with 0 passes.
    // The empty pattern accepts whatever was printed to stderr.
    EXPECT_EXIT(std::exit(EveryAnswerRightFromTheFirstCall()), testing::ExitedWithCode(0), "");
}

TEST(ThreadFacade, SixteenThreadsRetryMissingFilesUntilTheyAreWritten) {
    // The second scenario needs a child of its own too, since it starts from definitions that are
    // not loaded and must not inherit any.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(std::exit(RetriedUntilTheFilesAreWritten()), testing::ExitedWithCode(0), "");
}

}  // namespace

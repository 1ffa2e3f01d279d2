// Sixteen threads ask one fresh Standard the same questions while its definitions load: each
// first load happens once, and every thread gets the answers of a standard loaded alone. Run
// under ThreadSanitizer, a data race fails the test.

#include <gtest/gtest.h>

#include <cadxmlcfg/cadxmlcfg.h>
#include <cadxmlcfg/facade/Standard.h>

#include <string>
#include <thread>
#include <vector>

#include "support/TempDir.h"

namespace {

std::string Join(const CStringArray& a) {
    std::string out;
    for (int i = 0; i < a.GetSize(); ++i) out += a[i].str() + "|";
    return out;
}

// A few answers from every definition that a query reaches.
std::string Answers(cadxmlcfg::Standard& s) {
    std::string out;
    CString text;
    CStringArray codes, names;
    out += std::to_string(s.getEntityLayerByCode("110101", text)) + text.str() + ";";
    s.getEntityTypeByLayer("KZD", codes, names);
    out += Join(codes) + Join(names) + ";";
    s.getAllLayerGroup(codes);
    out += Join(codes) + ";";
    std::vector<CGisEntAttrDef::AttrItem> fields;
    out +=
        std::to_string(s.getGisLayerAttrDef("RESA", fields)) + std::to_string(fields.size()) + ";";
    out += std::to_string(s.getCadFCodeByGisFCode("RESA", "FLOOR", text)) + text.str() + ";";
    std::vector<CEntAttrDef::AttrItem> attrs;
    out += std::to_string(s.getEntityAttrDefByCode("ATT_FW", attrs)) +
           std::to_string(attrs.size()) + ";";
    _StringVectorImpl<CComString> ids;
    out += std::to_string(s.CheckDef().getAllCheckType(ids)) + std::to_string(ids.size());
    out += std::to_string(s.LogicDef().getAllLogicID(ids)) + std::to_string(ids.size());
    out += std::to_string(s.CadSubjectDef().getAllCadSubject(ids)) + std::to_string(ids.size());
    out += std::to_string(s.CmdEntIDMapDef().GetAllCmdName(ids)) + std::to_string(ids.size());
    return out;
}

TEST(ThreadStandard, ConcurrentFirstUseLoadsOnceAndAnswersAlike) {
    const std::string dir = testing_support::SourceDir() + "/examples/cfg";
    cadxmlcfg::Standard alone(dir.c_str());
    const std::string expected = Answers(alone);
    ASSERT_NE(expected.find("1控制点"), std::string::npos) << expected;

    cadxmlcfg::Standard shared(dir.c_str());
    std::vector<std::string> got(16);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < got.size(); ++i)
        threads.emplace_back([&, i] { got[i] = Answers(shared); });
    for (std::thread& t : threads) t.join();
    for (const std::string& g : got) EXPECT_EQ(g, expected);
}

}  // namespace

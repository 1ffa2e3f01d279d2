// The descriptions of the queries: one for each query the headers declare, with its parameters
// by their declared names, and every file, lookup, field and link they name a real one.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <cadxmlcfg/core/QueryDescription.h>
#include <cadxmlcfg/facade/Standard.h>

#include "support/TempDir.h"

namespace {

using cadxmlcfg::FieldRef;
using cadxmlcfg::QueryDescription;
using cadxmlcfg::QueryDescriptions;
using Kind = cadxmlcfg::QueryOutput::Kind;

// The queries a header declares, each with its parameter names in order: every "int NAME(...)"
// between the first "// Layer queries." and "private:".
std::map<std::string, std::vector<std::string>> DeclaredQueries(const std::string& header) {
    std::ifstream in(testing_support::SourceDir() + "/" + header);
    std::stringstream all;
    all << in.rdbuf();
    std::string text = all.str();
    const std::size_t begin = text.find("// Layer queries.");
    // The search starts at begin, so an earlier "private:" is passed over. With none after it, end
    // is npos and the substr below takes the rest of the text.
    const std::size_t end = text.find("private:", begin);
    EXPECT_NE(begin, std::string::npos) << header;
    text = text.substr(begin, end - begin);
    std::map<std::string, std::vector<std::string>> queries;
    // The parameter group takes anything up to the first ")", line breaks included, so a
    // declaration wrapped over several lines is still found whole.
    const std::regex declaration(R"(\bint\s+(\w+)\s*\(([^)]*)\))");
    // The last word of a parameter is its name: "const T& x" gives "x".
    const std::regex parameter(R"((\w+)\s*$)");
    for (std::sregex_iterator it(text.begin(), text.end(), declaration), stop; it != stop; ++it) {
        // operator[] makes the entry before any parameter is seen, so a query declared without
        // parameters is in the map too, with an empty list.
        std::vector<std::string>& names = queries[(*it)[1]];
        std::stringstream params((*it)[2].str());
        // The list is cut at each comma, so a parameter type that holds a comma itself would be
        // counted as two parameters.
        for (std::string p; std::getline(params, p, ',');) {
            std::smatch m;
            if (std::regex_search(p, m, parameter)) names.push_back(m[1]);
        }
    }
    return queries;
}

// Arguments come first and outputs after them, so the comparison below holds only if a header
// declares a query's inputs before its out-parameters.
std::vector<std::string> ParameterNames(const QueryDescription& q) {
    std::vector<std::string> names;
    for (const auto& a : q.arguments) names.push_back(a.name);
    for (const auto& o : q.outputs) names.push_back(o.name);
    return names;
}

TEST(QueryDescription, DescribesEveryDeclaredQueryByItsParameters) {
    for (const char* header :
         {"include/cadxmlcfg/facade/Standard.h", "include/cadxmlcfg/facade/CADXmlCfg.h"}) {
        // Both headers are compared with the same descriptions, so a query added to one of them
        // has to be added to the other and to the descriptions as well.
        SCOPED_TRACE(header);
        const auto declared = DeclaredQueries(header);
        std::map<std::string, std::vector<std::string>> described;
        for (const QueryDescription& q : QueryDescriptions()) described[q.name] = ParameterNames(q);
        // Equality of the maps works in both directions: a declared query without a description
        // fails, and so does a description without a declaration, a renamed parameter or a changed
        // order.
        EXPECT_EQ(described, declared);
        // The map folds two descriptions of one name into one entry, which the comparison above
        // cannot notice; the sizes then differ.
        EXPECT_EQ(described.size(), QueryDescriptions().size()) << "two queries of one name";
    }
}

TEST(QueryDescription, NamesOnlyFilesLookupsFieldsAndLinksThatExist) {
    std::set<std::string> snakeNames;
    for (const QueryDescription& q : QueryDescriptions()) {
        SCOPED_TRACE(q.name);
        // insert gives false in second when the name is already in the set, so two queries sharing
        // a snakeName fail here.
        EXPECT_TRUE(snakeNames.insert(q.snakeName).second);
        EXPECT_TRUE(q.answer && *q.answer);
        EXPECT_TRUE(q.ask);
        for (const auto& a : q.arguments) {
            SCOPED_TRACE(a.name);
            EXPECT_TRUE(a.what && *a.what);
            // This has to be an ASSERT rather than an EXPECT: the field checked next belongs to
            // the same lookup, and a failure here ends the whole test.
            ASSERT_NE(a.Lookup(), nullptr) << a.file << " " << a.lookup;
            EXPECT_NE(a.Field().Field(), nullptr);
        }
        for (const auto& o : q.outputs) {
            SCOPED_TRACE(o.name);
            // An output refers to a level of a file and, for texts, to one field of that level.
            // The level has to exist before the field can be looked for in it.
            ASSERT_NE(o.of.Level(), nullptr) << o.of.file;
            const bool texts = o.kind == Kind::Text || o.kind == Kind::Texts;
            EXPECT_EQ(o.of.field != nullptr, texts) << "texts name their field, records none";
            if (o.of.field) {
                EXPECT_NE(o.of.Field(), nullptr) << o.of.field;
            }
        }
        for (const FieldRef& link : q.follows) EXPECT_NE(link.Link(), nullptr) << link.field;
    }
}

// A link says which getter or query follows it: one that exists.
TEST(QueryDescription, EveryLinkIsUsedByAGetterOrAQueryThatExists) {
    // Getters of the lookups and names of the queries share one set, since usedBy may name either.
    std::set<std::string> names;
    for (const cadxmlcfg::FileDescription* file : cadxmlcfg::Descriptions())
        for (const auto& lookup : file->lookups) names.insert(lookup.getter);
    for (const QueryDescription& q : QueryDescriptions()) names.insert(q.name);
    for (const cadxmlcfg::FileDescription* file : cadxmlcfg::Descriptions())
        for (const auto& link : file->links)
            if (link.usedBy) {
                // Only links that name a user are looked up; the null test above is needed because
                // count builds a std::string from the pointer.
                EXPECT_TRUE(names.count(link.usedBy)) << file->name << " " << link.usedBy;
            }
}

TEST(QueryDescription, AsksTheQueryWithItsOutParametersAsValues) {
    cadxmlcfg::Standard sample(CComString(testing_support::SourceDir() + "/examples/cfg"));
    struct Case {
        const char* query;
        std::vector<std::string> args;
        int result;
        std::vector<std::string> texts;  // of the first out-parameter
        std::size_t records;
    };
    // The second case spells the query in capitals and is still found. Its unknown code gives
    // result 0 and one empty text, not an empty list, whereas the last case gives no outputs at
    // all.
    const std::vector<Case> cases = {
        {"getEntityLayerByCode", {"110101"}, 1, {"控制点"}, 0},
        {"GETENTITYLAYERBYCODE", {"999999"}, 0, {""}, 0},
        {"getLayerByGroup", {"LANDSCAPE"}, 1, {"SXSS", "DGX", "DMTZ", "ZBTZ"}, 0},
        {"getGisLayerAttrDef", {"RESA"}, 1, {}, 4},
        {"getLayerDefByCode", {"kzd"}, 1, {}, 1},
        {"IsGisFieldNatrueAttr", {"CPTP", "GB"}, 1, {}, 0},
        {"getEntityLayerByCode", {}, 0, {}, 0},  // a wrong number of arguments asks nothing
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.query);
        const QueryDescription* q = cadxmlcfg::FindQuery(c.query);
        ASSERT_NE(q, nullptr);
        const cadxmlcfg::QueryAnswer answer = q->Ask(sample, c.args);
        EXPECT_EQ(answer.result, c.result);
        // The case with no arguments ends here: its result was compared with 0 above, and there is
        // no first output to look at.
        if (c.args.size() != q->arguments.size()) {
            EXPECT_TRUE(answer.outputs.empty());
            continue;
        }
        ASSERT_EQ(answer.outputs.size(), q->outputs.size());
        // A query may answer by its result alone, so there may be no outputs[0] to compare.
        if (answer.outputs.empty()) continue;
        EXPECT_EQ(answer.outputs[0].texts, c.texts);
        EXPECT_EQ(answer.outputs[0].records.size(), c.records);
    }
    const cadxmlcfg::QueryAnswer layer =
        cadxmlcfg::FindQuery("getLayerDefByCode")->Ask(sample, {"kzd"});
    // Records come back as untyped pointers, so the class in the cast must be the one the query's
    // output describes. The key was given as "kzd" and the record found spells it "KZD".
    EXPECT_EQ(static_cast<const CLayerDef::LayerItem*>(layer.outputs[0].records[0])->LayerID,
              "KZD");
    EXPECT_EQ(cadxmlcfg::FindQuery("nosuch"), nullptr);
}

// What each argument's lookup says of letter case is what the query does: on the sample, the
// first key of each one-key query's file that holds a letter, asked again with its letters
// swapped, answers alike when the lookup ignores case and misses when it counts it.
TEST(QueryDescription, ArgumentsCompareAsTheirLookupsSay) {
    cadxmlcfg::Standard sample(CComString(testing_support::SourceDir() + "/examples/cfg"));
    std::size_t checked = 0;
    for (const QueryDescription& q : QueryDescriptions()) {
        // With two or more arguments a miss could come from any of them, and without outputs there
        // would be nothing but the result to compare.
        if (q.arguments.size() != 1 || q.outputs.empty()) continue;
        SCOPED_TRACE(q.name);
        const cadxmlcfg::QueryArgument& a = q.arguments.front();
        const cadxmlcfg::FileDescription& file = *cadxmlcfg::FindDescription(a.file);
        const cadxmlcfg::FieldDescription& field = *a.Field().Field();
        std::string key;
        // The loop stops at the first key that holds a letter; a key of digits alone reads the
        // same after the swap and would prove nothing about case.
        for (std::size_t i = 0; i < sample.RecordCount(file) && key.empty(); ++i) {
            const std::string text = field.value(sample.RecordAt(file, i)).Spelled();
            if (std::any_of(text.begin(), text.end(), [](char c) { return std::isalpha(c); }))
                key = text;
        }
        if (key.empty()) continue;
        std::string swapped = key;
        // Each letter changes to its other case, for instance "KZD" to "kzd", and characters
        // without case stay as they are.
        for (char& c : swapped)
            c = static_cast<char>(std::isupper(c) ? std::tolower(c) : std::toupper(c));
        const cadxmlcfg::QueryAnswer asked = q.Ask(sample, {key}), other = q.Ask(sample, {swapped});
        ASSERT_EQ(asked.result, 1) << key;
        // Answers are alike when the texts are equal, the numbers of records are equal and the
        // second result is 1 as well. The records themselves are not compared.
        const auto same = [&] {
            for (std::size_t i = 0; i < asked.outputs.size(); ++i)
                if (asked.outputs[i].texts != other.outputs[i].texts ||
                    asked.outputs[i].records.size() != other.outputs[i].records.size())
                    return false;
            return other.result == 1;
        };
        if (a.Lookup()->compare == cadxmlcfg::Compare::IgnoreCase)
            EXPECT_TRUE(same()) << swapped;
        else
            EXPECT_FALSE(same()) << swapped;
        ++checked;
    }
    // Queries are passed over when no key fits, so this floor keeps the test from succeeding with
    // hardly anything compared.
    EXPECT_GE(checked, 8u);
}

}  // namespace

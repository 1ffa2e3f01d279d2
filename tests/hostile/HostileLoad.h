#pragma once

// What a hostile file did to a definition: whether it loaded, its records, what reached the
// standard streams, and how long it took (printed for the record, never asserted).

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <cadxmlcfg/check/EntLogicDef.h>

namespace hostile {

/// A record of "CADLogicSet.xml" as (ID, Message), the two keys the fixtures fill.
using Rule = std::pair<std::string, std::string>;

struct Outcome {
    int result = 0;
    int loaded = 0;
    std::vector<Rule> rules;
    /// Every text of every record, for looking for what must never get in.
    std::string allText;
    std::string printed;
    double seconds = 0;
};

/// Loads path into a fresh logic-rule definition, silently or not.
inline Outcome LoadRules(const std::string& path) {
    Outcome out;
    CEntLogicDef def;
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    const auto start = std::chrono::steady_clock::now();
    out.result = def.Load(path.c_str());
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    out.printed = testing::internal::GetCapturedStderr();
    out.printed += testing::internal::GetCapturedStdout();
    out.loaded = def.IsLoad();
    for (const CEntLogicDef::LogicItem& r : def.Items()) {
        out.rules.emplace_back(r.ID.str(), r.Message.str());
        for (const CComString* s :
             {&r.ID, &r.LogicType, &r.Element1, &r.Element2, &r.Weightiness, &r.Message})
            out.allText += s->str() + '\n';
    }
    return out;
}

/// One line per case for the closing figures: the case, its outcome and its time.
inline void Report(const char* name, const Outcome& o) {
    std::printf("[ hostile  ] %-52s %-8s %6zu records %9.2f ms\n", name,
                o.loaded ? "loaded" : "unloaded", o.rules.size(), o.seconds * 1000);
}

/// The expectation every case shares: 1 exactly when loaded, the expected records when it
/// loads (none when it does not), and nothing printed.
inline void ExpectOutcome(const Outcome& o, bool loads, const std::vector<Rule>& rules) {
    EXPECT_EQ(o.loaded, loads ? 1 : 0);
    EXPECT_EQ(o.result, o.loaded);
    EXPECT_EQ(o.printed, "");
    if (!loads) {
        EXPECT_TRUE(o.rules.empty());
        return;
    }
    EXPECT_EQ(o.rules.size(), rules.size());
    if (o.rules != rules && o.rules.size() == rules.size()) {
        for (std::size_t i = 0; i < rules.size(); ++i) {
            EXPECT_EQ(o.rules[i], rules[i]) << "record " << i;
            if (o.rules[i] != rules[i]) break;
        }
    }
}

/// A logic-rule document around body, after prolog.
inline std::string Rules(const std::string& prolog, const std::string& body) {
    return prolog + "<CADLogicSet.Root>" + body + "</CADLogicSet.Root>";
}

}  // namespace hostile

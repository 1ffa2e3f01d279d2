// Broken and hostile definition files, each written at run time: expansion bombs, deep nesting,
// oversized start tags, bytes the declared encoding forbids, NUL bytes, byte order marks and
// empty files. Each must leave its definition unloaded, or loaded with exactly the records
// the file holds, promptly and without a word on the standard streams.

#include <gtest/gtest.h>
#include <libxml/parserInternals.h>

#include <string>
#include <vector>

#include "hostile/HostileLoad.h"
#include "support/TempDir.h"

namespace {

TEST(HostileFiles, EachCaseLoadsWhatItHoldsOrNothingAndSaysNothing) {
    testing_support::TempDir dir;
    int index = 0;
    for (const hostile::Case& c : hostile::HostileCases()) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.Write("case" + std::to_string(index++) + ".xml", c.content);
        const hostile::Outcome o = hostile::LoadRules(path);
        hostile::Report(c.name, o);
        hostile::ExpectOutcome(o, c.loads, c.rules);
    }
}

// libxml2's depth limit is a process-wide setting a host may raise for documents of its own;
// the loader keeps its own.
TEST(HostileFiles, DeepNestingStaysRefusedWhenTheHostRaisesLibxml2sDepthLimit) {
    testing_support::TempDir dir;
    const unsigned saved = xmlParserMaxDepth;
    xmlParserMaxDepth = 1000000;
    const std::string path =
        dir.Write("deep.xml",
                  hostile::Rules("", "<L ID='a'><Message>" + hostile::Repeat("<a>", 100000) + "x" +
                                         hostile::Repeat("</a>", 100000) + "</Message></L>"));
    const hostile::Outcome o = hostile::LoadRules(path);
    xmlParserMaxDepth = saved;
    hostile::Report("nested 100,000 deep, host depth limit raised", o);
    hostile::ExpectOutcome(o, false, {});
}

}  // namespace

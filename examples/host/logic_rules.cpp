// Prints the logic rules of the drawing standard found beside the library.
#include <cadxmlcfg/cadxmlcfg.h>
#include <cadxmlcfg/facade/CfgLocation.h>

#include <cstdio>

int main() {
    CEntLogicDef& rules = CADXmlCfg::LogicDef();
    _StringVectorImpl<CComString> ids;
    // 0 is taken to mean that no rules were loaded; a loaded file without rules prints nothing and
    // exits with 0.
    if (!rules.getAllLogicID(ids)) {
        std::fprintf(stderr, "logic rules not loaded from %s\n",
                     cadxmlcfg::CfgFilePath("CADLogicSet.xml").c_str());
        return 1;
    }
    for (const CComString& id : ids) {
        CEntLogicDef::LogicItem rule;
        // The result can be ignored because each ID was copied from a record. IDs differing only
        // in letter case, such as "R1" and "r1", are listed once, so only the first one's rule is
        // printed.
        rules.getLogicItem(id, rule);
        std::printf("%s  %s: %s / %s (weight %s) %s\n", id.c_str(), rule.LogicType.c_str(),
                    rule.Element1.c_str(), rule.Element2.c_str(), rule.Weightiness.c_str(),
                    rule.Message.c_str());
    }
    return 0;
}

// A host that knows only the installed package: the umbrella header and the library.
#include <cadxmlcfg/cadxmlcfg.h>

#include <cstdio>

int main() {
    CEntLogicDef::LogicItem rule;
    if (!CADXmlCfg::LogicDef().getLogicItem("R1", rule)) return 1;
    std::printf("R1 %s\n", rule.Message.c_str());
    return 0;
}

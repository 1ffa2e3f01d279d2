// The registry: the eleven definition objects, the application object constructed after them,
// and the accessors that load each object from its file on first use.

#include <dlfcn.h>
#include <libxml/parser.h>

#include <mutex>

#include <cadxmlcfg/facade/CADXmlCfg.h>
#include "core/ModulePath.h"
#include "core/VindleApp.h"

// Constructed in this order, destroyed in the reverse order.
CLayerDef CADXmlCfg::m_LayerDef;
CCheckItemDef CADXmlCfg::m_CheckDef;
CEntLogicDef CADXmlCfg::m_LogicDef;
CEntAttrDef CADXmlCfg::m_AttrDef;
CEntDef CADXmlCfg::m_EntDef;
CLayerToEntDef CADXmlCfg::m_LayerToEntDef;
CCmdEntIdMapDef CADXmlCfg::m_CmdMapDef;
CCADtoGISDef CADXmlCfg::m_CADtoGISDef;
CGisEntAttrDef CADXmlCfg::m_GisEntAttrDef;
CGisLayerDef CADXmlCfg::m_GisLayerDef;
CCadSubjectDef CADXmlCfg::m_CadSubjectDef;

BOOL CVindleApp::InitInstance() {
    CWinApp::InitInstance();
    g_hModuleInstance = m_hInstance;
    return TRUE;
}

namespace {

CVindleApp theApp;

// An address that is surely inside this module. A global such as g_hModuleInstance is not: when
// the host names it, the linker may place it in the host's executable (a copy relocation).
const char moduleAnchor = 0;

// What the loader does for a module on attach: hand the application object its module handle
// and run its start-up. libxml2 is initialised here, once, before any thread can call in.
struct ModuleAttach {
    ModuleAttach() {
        xmlInitParser();
        Dl_info info{};
        if (::dladdr(&moduleAnchor, &info) != 0) theApp.m_hInstance = info.dli_fbase;
        theApp.InitInstance();
    }
} moduleAttach;

// Serialises first loads; a loaded definition is recognised by its flag alone.
std::mutex loadLock;

template <class Def>
Def& Loaded(Def& def, const char* fileName) {
    if (def.IsLoad()) return def;
    std::lock_guard<std::mutex> lock(loadLock);
    if (!def.IsLoad()) def.Load(GetCfgFilePath(fileName));
    return def;
}

}  // namespace

CLayerDef& CADXmlCfg::LayerDef() { return Loaded(m_LayerDef, "CADLayerSet.xml"); }
CEntDef& CADXmlCfg::EntDef() { return Loaded(m_EntDef, "CADEntSet.xml"); }
CEntAttrDef& CADXmlCfg::AttrDef() { return Loaded(m_AttrDef, "CADEntAttrSet.xml"); }
CLayerToEntDef& CADXmlCfg::LayerToEntDef() {
    return Loaded(m_LayerToEntDef, "CADLayerToEntSet.xml");
}
CCadSubjectDef& CADXmlCfg::CadSubjectDef() {
    return Loaded(m_CadSubjectDef, "CADEntSubjectSet.xml");
}
CCmdEntIdMapDef& CADXmlCfg::CmdEntIDMapDef() { return Loaded(m_CmdMapDef, "CADCmdEntIDMap.xml"); }
CCheckItemDef& CADXmlCfg::CheckDef() { return Loaded(m_CheckDef, "CADCheckItemSet.xml"); }
CEntLogicDef& CADXmlCfg::LogicDef() { return Loaded(m_LogicDef, "CADLogicSet.xml"); }
CGisLayerDef& CADXmlCfg::GisLayerDef() { return Loaded(m_GisLayerDef, "GISLayerDef.xml"); }
CGisEntAttrDef& CADXmlCfg::GisEntAttrDef() { return Loaded(m_GisEntAttrDef, "GISAttDef.xml"); }
CCADtoGISDef& CADXmlCfg::CADtoGISDef() { return Loaded(m_CADtoGISDef, "CADtoGISDef.xml"); }

// The process-wide standard: the one CADXmlCfg answers through, over CADXmlCfg's own eleven
// definition objects (defined by the registry).

#include <cadxmlcfg/facade/CADXmlCfg.h>
#include <cadxmlcfg/facade/Standard.h>

#include "facade/StandardImpl.h"

// It follows the accessors' rule for the directory at each load.
cadxmlcfg::Standard& cadxmlcfg::Standard::Default() {
    static Standard standard{DefaultTag{}};
    return standard;
}

cadxmlcfg::Standard::Standard(DefaultTag)
    : m_impl(new Impl(CComString(), nullptr, CADXmlCfg::m_LayerDef, CADXmlCfg::m_EntDef,
                      CADXmlCfg::m_AttrDef, CADXmlCfg::m_LayerToEntDef, CADXmlCfg::m_CadSubjectDef,
                      CADXmlCfg::m_CmdMapDef, CADXmlCfg::m_CheckDef, CADXmlCfg::m_LogicDef,
                      CADXmlCfg::m_GisLayerDef, CADXmlCfg::m_GisEntAttrDef,
                      CADXmlCfg::m_CADtoGISDef)) {}

#pragma once

// Everything a host needs: the foundation types, the eleven definition classes with their
// records, and the CADXmlCfg facade.

#include <cadxmlcfg/foundation/ComString.h>
#include <cadxmlcfg/foundation/String.h>
#include <cadxmlcfg/foundation/StringArray.h>
#include <cadxmlcfg/foundation/StringVector.h>
#include <cadxmlcfg/foundation/WinApp.h>
#include <cadxmlcfg/foundation/WinTypes.h>
#include <cadxmlcfg/foundation/XMLUtil.h>

#include <cadxmlcfg/cad/CadSubjectDef.h>
#include <cadxmlcfg/cad/CmdEntIdMapDef.h>
#include <cadxmlcfg/cad/EntAttrDef.h>
#include <cadxmlcfg/cad/EntDef.h>
#include <cadxmlcfg/cad/LayerDef.h>
#include <cadxmlcfg/cad/LayerToEntDef.h>
#include <cadxmlcfg/check/CheckItemDef.h>
#include <cadxmlcfg/check/EntLogicDef.h>
#include <cadxmlcfg/gis/CADtoGISDef.h>
#include <cadxmlcfg/gis/GisEntAttrDef.h>
#include <cadxmlcfg/gis/GisLayerDef.h>

#include <cadxmlcfg/facade/CADXmlCfg.h>
#include <cadxmlcfg/facade/CfgLocation.h>
#include <cadxmlcfg/facade/Standard.h>

#include <cadxmlcfg/core/Description.h>
#include <cadxmlcfg/core/QueryDescription.h>
#include <cadxmlcfg/core/ReadListener.h>

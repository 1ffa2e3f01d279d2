#pragma once

#include <cadxmlcfg/core/Export.h>
#include <cadxmlcfg/foundation/ComString.h>

namespace cadxmlcfg {

/// The path from which the accessors of CADXmlCfg read a definition file at this moment:
/// "<directory of libcadxmlcfg.so>/cfg/<file name>", or "$CADXMLCFG_DIR/<file name>" when that
/// variable is set and not empty. Leading separators of the file name are ignored.
CADXMLCFG_API CComString CfgFilePath(const CComString& fileName);

}  // namespace cadxmlcfg

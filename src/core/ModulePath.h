#pragma once

#include <cadxmlcfg/foundation/ComString.h>
#include <cadxmlcfg/foundation/WinTypes.h>

/// The library's own module handle once start-up has run; null before.
extern HINSTANCE g_hModuleInstance;

/// The directory of the module file that holds handle, without a trailing separator; for a null
/// handle, that of the running executable. Empty when the name cannot be obtained.
CComString GetModuleDir(HINSTANCE handle);
/// The module's directory, one "/" and the relative path stripped of its leading "/" and "\\"
/// and its trailing "/".
CComString JoinModulePath(HINSTANCE handle, const CComString& relative);
/// The full path of a definition file: "<module directory>/cfg/<file name>", or
/// "$CADXMLCFG_DIR/<file name>" when that variable is set and not empty. Leading separators of
/// the file name are ignored.
CComString GetCfgFilePath(const CComString& fileName);

#pragma once

#include <cadxmlcfg/foundation/WinApp.h>

/// The module's application object: its start-up records the library's own module handle in
/// g_hModuleInstance, from which the cfg directory is found.
class CVindleApp : public CWinApp {
  public:
    CVindleApp() : CWinApp(nullptr) {}
    BOOL InitInstance() override;
};

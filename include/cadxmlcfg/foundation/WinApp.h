#pragma once

#include <cadxmlcfg/foundation/WinTypes.h>

/// The application object of a module: its instance handle and its start-up hook.
class CWinApp {
  public:
    explicit CWinApp(const char* appName = nullptr) : m_pszAppName(appName) {}
    virtual ~CWinApp() = default;
    CWinApp(const CWinApp&) = delete;
    CWinApp& operator=(const CWinApp&) = delete;

    virtual BOOL InitInstance() { return TRUE; }

    HINSTANCE m_hInstance = nullptr;
    const char* m_pszAppName;
};

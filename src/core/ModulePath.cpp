#include "core/ModulePath.h"

#include <cadxmlcfg/facade/CfgLocation.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

HINSTANCE g_hModuleInstance = nullptr;

namespace {

// Leading backslashes of a file name are skipped beside "/", so that names written for other
// systems still resolve. Anywhere else a backslash is an ordinary character of a Linux file name:
// a directory may end in one.
constexpr const char* kLeadingSeparators = "/\\";

CComString ModuleFileName(HINSTANCE handle) {
    std::vector<char> buffer(4096, '\0');
    if (!handle) {
        const ssize_t n = ::readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
        return n > 0 ? CComString(buffer.data(), static_cast<std::size_t>(n)) : CComString();
    }
    Dl_info info{};
    if (::dladdr(handle, &info) == 0 || !info.dli_fname) return CComString();
    return CComString(info.dli_fname);
}

CComString TrimTrailingSeparators(const CComString& dir) {
    const std::string& s = dir.str();
    const std::size_t end = s.find_last_not_of('/');
    return end == std::string::npos ? CComString() : dir.Left(static_cast<int>(end) + 1);
}

}  // namespace

CComString GetModuleDir(HINSTANCE handle) {
    const CComString name = ModuleFileName(handle);
    const int slash = name.ReverseFind('/', -1);
    return slash >= 0 ? name.Left(slash) : name;
}

CComString JoinModulePath(HINSTANCE handle, const CComString& relative) {
    CComString rel = relative;
    rel.TrimLeft(kLeadingSeparators, -1);
    return TrimTrailingSeparators(GetModuleDir(handle)) + "/" + TrimTrailingSeparators(rel);
}

CComString GetCfgFilePath(const CComString& fileName) {
    CComString name = fileName;
    name.TrimLeft(kLeadingSeparators, -1);
    const char* dir = std::getenv("CADXMLCFG_DIR");
    if (dir && *dir) return TrimTrailingSeparators(CComString(dir)) + "/" + name;
    CComString relative;
    relative.Format("/cfg/%s", name.c_str());
    return JoinModulePath(g_hModuleInstance, relative);
}

CComString cadxmlcfg::CfgFilePath(const CComString& fileName) { return GetCfgFilePath(fileName); }

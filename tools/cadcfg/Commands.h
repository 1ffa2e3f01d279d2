#pragma once

#include <set>
#include <string>
#include <vector>

namespace cadxmlcfg {
class Standard;
}

namespace cadcfg {

enum class Format { Text, Json, Sarif };

/// What every command is given: the output format, the directory named by --cfg (empty when
/// the library's own rule finds the files) and the standard that the commands read, that of the
/// directory or the process-wide one.
struct Context {
    Format format = Format::Text;
    std::string cfgDir;
    cadxmlcfg::Standard* standard = nullptr;
};

/// Exit codes: 0 answered, 1 nothing found / not loaded / errors found, 2 usage error or the
/// command could not run.
enum Exit { kOk = 0, kNotFound = 1, kUsage = 2 };

int StatusCommand(const Context& context);
int ListCommand(const Context& context, const std::string& definition);
int ShowCommand(const Context& context, const std::string& definition, const std::string& key);
int DumpCommand(const Context& context, const std::string& definition);
int QueryCommand(const Context& context, const std::string& name,
                 const std::vector<std::string>& args);
int CheckCommand(const Context& context, const std::set<std::string>& ignored, bool listRules);

/// Reports an error of the tool: the message on standard error and, with --format json, an
/// {"error": ...} document on standard output so that it still holds exactly one document.
int Fail(const Context& context, int code, const std::string& message);

/// The help texts that list what a definition or query name may be.
std::string DefinitionsFooter();
std::string DefinitionHelp();
std::string KeyHelp();
std::string QueryHelp();

}  // namespace cadcfg

#pragma once

#include <memory>
#include <set>
#include <string>
#include <vector>

#include <cadxmlcfg/tools/Report.h>

namespace cadxmlcfg {
class Standard;
}

namespace cadcfg {

enum class Format { Text, Json, Sarif, Markdown };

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

/// Chooses the standard the commands read: that of the directory cfg names (nullptr when --cfg
/// was not given; own then holds it), else the process-wide one. Returns kOk, or the exit code
/// after saying why there is no standard to read: cfg is no directory, or the directory looked
/// in, shown as its real path, holds none of the eleven files.
int OpenStandard(Context& context, const std::string* cfg,
                 std::unique_ptr<cadxmlcfg::Standard>& own);

int StatusCommand(const Context& context);
int ListCommand(const Context& context, const std::string& definition);
int ShowCommand(const Context& context, const std::string& definition, const std::string& key);
int DumpCommand(const Context& context, const std::string& definition);
int QueryCommand(const Context& context, const std::string& name,
                 const std::vector<std::string>& args);
/// strict: warnings fail the check too (exit 1).
int CheckCommand(const Context& context, const std::set<std::string>& ignored, bool listRules,
                 bool strict = false);
/// The format of one definition file, or of all eleven when name is empty.
int DescribeCommand(const Context& context, const std::string& name);
/// Writes a new standard into dir (created when missing); writes nothing when dir holds any of
/// the eleven files already.
int NewCommand(const Context& context, const std::string& dir);
/// Compares the standards of two directories: 0 equal, 1 different, 2 when it could not run.
int DiffCommand(const Context& context, const std::string& older, const std::string& newer);
/// Writes the page of the standard and says what it wrote and how long each step took: 0 when
/// written, 2 when it could not be.
int ReportCommand(const Context& context, const cadxmlcfg::tools::report::ReportOptions& options);

/// Reports an error of the tool: the message on standard error and, with --format json, an
/// {"error": ...} document on standard output so that it still holds exactly one document.
int Fail(const Context& context, int code, const std::string& message);

/// The help texts that list what a definition or query name may be.
std::string DefinitionsFooter();
std::string DefinitionHelp();
std::string KeyHelp();
std::string QueryHelp();

}  // namespace cadcfg

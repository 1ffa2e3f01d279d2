#pragma once

// The tool's drawing commands run in a child process that holds the stop signals and has
// caught one before the command starts, as a Ctrl-C that comes at once: what it leaves behind
// shows what a stopped run undoes.

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <CLI/CLI.hpp>

#include <csignal>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <vector>

#include <cadxmlcfg/facade/Standard.h>

#include <cadxmlcfg/tools/StopSignals.h>
#include "DrawingTesting.h"
#include "cadcfg/DrawingCommands.h"

namespace drawing_testing {

/// The wait status of `cadcfg ARGS...` (the arguments after the program's name) on the sample
/// standard, signal caught before it runs; its output goes nowhere.
inline int StatusAfterSignal(int signal, const std::vector<std::string>& args) {
    std::fflush(nullptr);
    const pid_t child = ::fork();
    if (child < 0) throw std::runtime_error("fork failed");
    if (child == 0) {
        const int quiet = ::open("/dev/null", O_WRONLY);
        ::dup2(quiet, STDOUT_FILENO);
        ::dup2(quiet, STDERR_FILENO);
        std::signal(signal, SIG_DFL);
        int exit = 1;
        {
            const cadxmlcfg::tools::drawing::StopSignals held;
            std::raise(signal);
            CLI::App app;
            cadcfg::DrawingCommands commands(app);
            std::vector<const char*> argv{"cadcfg"};
            for (const std::string& a : args) argv.push_back(a.c_str());
            app.parse(static_cast<int>(argv.size()), argv.data());
            cadxmlcfg::Standard standard{CComString(SampleStandard())};
            exit = commands.Run(standard, "text");
        }
        ::_exit(exit);
    }
    int status = 0;
    if (::waitpid(child, &status, 0) != child) throw std::runtime_error("waitpid failed");
    return status;
}

}  // namespace drawing_testing

#include <cadxmlcfg/tools/LanguageServer.h>

#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "tools/lsp/Server.h"
#include "tools/lsp/Transport.h"

namespace cadxmlcfg::tools {

int ServeLanguageServer(int in, int out) {
    // The protocol owns standard output: anything else written there would break a message, so
    // it goes to standard error while the server serves.
    int protocol = out;
    if (out == STDOUT_FILENO) {
        std::fflush(stdout);
        protocol = ::dup(STDOUT_FILENO);
        if (protocol < 0 || ::dup2(STDERR_FILENO, STDOUT_FILENO) < 0) return 1;
    }
    // An editor that goes away must not end the process: writing to it fails instead.
    sigset_t pipe, before;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    pthread_sigmask(SIG_BLOCK, &pipe, &before);

    int exit = 1;
    {
        lsp::Transport transport(in, protocol);
        lsp::Server server(transport);
        exit = server.Run();
    }

    const timespec now{0, 0};
    while (sigtimedwait(&pipe, nullptr, &now) == SIGPIPE) {
    }
    pthread_sigmask(SIG_SETMASK, &before, nullptr);
    if (protocol != out) {
        std::fflush(stdout);
        ::dup2(protocol, STDOUT_FILENO);
        ::close(protocol);
    }
    return exit;
}

}  // namespace cadxmlcfg::tools

#pragma once

// `cadcfg lsp`: the language server of the definition files, for an editor that speaks the
// Language Server Protocol.

#include <cadxmlcfg/tools/Export.h>

namespace cadxmlcfg::tools {

/// Serves the protocol on two file descriptors (JSON-RPC messages with Content-Length headers)
/// until the editor says exit or in ends: the standards of the folders the editor's files are
/// in, judged as their buffers hold them, with the checker's findings as diagnostics. Returns
/// the exit code: 0 after a shutdown request, 1 without. While it serves on standard output,
/// whatever else the process writes there goes to standard error.
CADXMLCFG_TOOLS_API int ServeLanguageServer(int in, int out);

}  // namespace cadxmlcfg::tools

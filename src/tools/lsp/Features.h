#pragma once

// What the language server answers about the files of a standard: hover, definition,
// references, completion, the records of a file as symbols, and the code actions that mend a
// finding. Each takes the folder and the file asked about and returns the protocol's result
// (null when there is none).

#include <nlohmann/json.hpp>

#include <cadxmlcfg/core/Description.h>

#include "tools/lsp/Folder.h"
#include "tools/lsp/Text.h"

namespace cadxmlcfg::tools::lsp {

/// textDocument/hover: a Hover, or null.
nlohmann::json Hover(Folder& folder, const cadxmlcfg::FileDescription& file, Position at);
/// textDocument/definition: Location[] (empty when the place names nothing).
nlohmann::json Definition(Folder& folder, const cadxmlcfg::FileDescription& file, Position at);
/// textDocument/references: Location[].
nlohmann::json References(Folder& folder, const cadxmlcfg::FileDescription& file, Position at,
                          bool includeDeclaration);
/// textDocument/completion: CompletionItem[].
nlohmann::json Completion(Folder& folder, const cadxmlcfg::FileDescription& file, Position at);
/// textDocument/documentSymbol: DocumentSymbol[].
nlohmann::json DocumentSymbols(Folder& folder, const cadxmlcfg::FileDescription& file);
/// textDocument/codeAction: CodeAction[] for the findings in range (context as the request
/// gives it: its diagnostics).
nlohmann::json CodeActions(Folder& folder, const cadxmlcfg::FileDescription& file, Range range,
                           const nlohmann::json& context);

}  // namespace cadxmlcfg::tools::lsp

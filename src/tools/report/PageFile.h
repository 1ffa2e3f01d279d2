#pragma once

// What every page of the tool shares as a file: where it may be written, the nonce its own
// script and style carry, and when it was written.

#include <string>

namespace cadxmlcfg::tools {
namespace report {

/// Why a page may not be written as path.
enum class PagePathRefusal { None, DefinitionFile, Folder, NotAPage };

/// Whether a page may be written as path: never as a file named as a file of a standard (any
/// letter case) or over a folder, over an existing file only when it is an earlier page of the
/// command (its head holds generatorMeta) or when overwrite is set. When not, error says why,
/// naming the command that writes such pages.
PagePathRefusal MayWritePage(const std::string& path, const char* generatorMeta,
                             const char* command, bool overwrite, std::string& error);

/// A fresh nonce for the page's Content-Security-Policy: only what carries it runs.
std::string Nonce();
/// Now, in words: "2026-12-25 15:08 UTC".
std::string Now();

}  // namespace report
}  // namespace cadxmlcfg::tools

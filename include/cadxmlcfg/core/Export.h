#pragma once

/// Marks what the shared library exports: the classes and functions of its interface. The
/// library is built with hidden visibility, so everything else stays inside it.
#define CADXMLCFG_API __attribute__((visibility("default")))

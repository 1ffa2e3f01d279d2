#pragma once

/// Opaque handle of a loaded module: any address inside it.
typedef void* HINSTANCE;
typedef int BOOL;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

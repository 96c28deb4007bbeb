#pragma once

// <windows.h> for the host. It maps DrawText to DrawTextW, which would rename the host
// contract's own DrawText wherever both are seen; the host never calls the GDI function.
#include <windows.h>
#undef DrawText

#pragma once
// The debugger output channel of the Windows-era code. Lines go to standard error only
// when the environment variable LUMVEX_DEBUG_OUTPUT is set (to anything), so that
// diagnostics stay silent in normal runs. Any thread may call it.

void OutputDebugString(const char* text);

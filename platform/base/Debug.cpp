#include "platform/base/Debug.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

void OutputDebugString(const char* text)
{
    if (!text || !std::getenv("LUMVEX_DEBUG_OUTPUT"))
        return;
    // Unbuffered, in as few write calls as the descriptor allows, so that lines from
    // several threads or processes rarely interleave.
    std::size_t left = std::strlen(text);
    while (left > 0) {
        ssize_t n = write(STDERR_FILENO, text, left);
        if (n <= 0)
            return;
        text += n;
        left -= static_cast<std::size_t>(n);
    }
}

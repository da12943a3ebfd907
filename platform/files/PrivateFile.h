#pragma once
// A new file that only its owner may read or write, for scratch and output files that other
// users must not read or replace.
//
// Threads: any.

#include "platform/base/Types.h"

#include <cstdio>
#include <string>

namespace files {

// Creates the file only when nothing of that name exists (O_EXCL, never through a symbolic
// link) with mode 0600, and leaves it open for writing as a stream the caller closes; null
// with *error set (ERROR_FILE_EXISTS for a name taken).
std::FILE* CreatePrivateFile(const std::string& path, LONG* error);

}  // namespace files

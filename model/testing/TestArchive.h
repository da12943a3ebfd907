#pragma once
// An archive as the folder model sees it, without an archive plug-in: it lists nothing and
// answers that it is an archive, so entries under it behave as archive members. Handed to the
// folder factory with SetArchiveFolderMaker.

#include "model/FolderFactory.h"

#include <string>

namespace modeltest {

CVirtualFolder* MakeTestArchive(RefCountPtr<CVirtualFolder> parent, const std::string& path);

} // namespace modeltest

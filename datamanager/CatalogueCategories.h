#pragma once
// The category store of the program: the category facade (model/Category.h) over the catalogue
// service, on a catalogue handle of its own. Statuses are the facade's (513 for success).
//
// Threads: one thread at a time uses an object; the service serialises the catalogue itself.

#include "model/Category.h"

#include <memory>
#include <string>

class CDBProtocolInterface;

namespace DataManager {

// protocols: the process's communication layer when null.
std::unique_ptr<CategoryDatabase> OpenCatalogueCategories(const std::string& cataloguePath,
                                                          CDBProtocolInterface* protocols);

} // namespace DataManager

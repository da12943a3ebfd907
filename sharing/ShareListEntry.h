#pragma once
// ShareListEntry: one row of the share dialogs' lists, a share record with the place it shares:
// the folder's full path or the category's name, and the folder's or category's catalogue id.
// Held by value; a copy copies all three.

#include "core/DBRecords.h"

#include <cstdint>
#include <string>

class ShareListEntry : public CDBShareDefinitionRec {
public:
    ShareListEntry() = default;
    ShareListEntry(const CDBShareDefinitionRec& record, std::string location, std::int64_t itemId)
        : CDBShareDefinitionRec(record), location(std::move(location)), itemId(itemId)
    {
    }

    std::string location;
    std::int64_t itemId = 0; // the folder (share type 1) or the category (share type 2)
};

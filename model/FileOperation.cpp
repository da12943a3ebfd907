#include "model/FileOperation.h"

#include "model/VirtualFolder.h"

FileOperationRequest::FileOperationRequest() : entries(std::make_unique<CDirRefTable>())
{
    createdPaths.SetOwnsItems(true);
    replacedPaths.SetOwnsItems(true);
}

FileOperationRequest::~FileOperationRequest() = default;

#include "model/testing/TestArchive.h"

#include "model/VirtualFolder.h"
#include "platform/files/Paths.h"

namespace modeltest {
namespace {

class TestArchive : public CVirtualFolder {
public:
    TestArchive(RefCountPtr<CVirtualFolder> parent, const std::string& path)
        : CVirtualFolder(std::move(parent), path, std::string(files::FileName(path)), kArchive)
    {
    }
    int EnumerateChildren(AssetRecordTable&, ItemIDListTable&, CDataManagerContext*, int) override { return 1; }
    int IsArchiveFolder() override { return 1; }
};

} // namespace

CVirtualFolder* MakeTestArchive(RefCountPtr<CVirtualFolder> parent, const std::string& path)
{
    return new TestArchive(std::move(parent), path);
}

} // namespace modeltest

#include "ModelTestSupport.h"

#include <sys/stat.h>

namespace {

// A folder kind whose catalogue identity is the folder record of a given id: looking its ids
// up reads that record from the context's catalogue (a counted call).
class CataloguedFolder : public CVirtualFolder {
public:
    CataloguedFolder(RefCountPtr<CVirtualFolder> parent, const std::string& path, std::int64_t folderId)
        : CVirtualFolder(std::move(parent), path, std::string(files::FileName(path)), kFileSystem), id_(folderId)
    {
    }
    int EnumerateChildren(AssetRecordTable&, ItemIDListTable&, CDataManagerContext*, int) override { return 1; }
    int GetDatabaseIDs(std::int64_t* folderId, std::int64_t* assetId, CDataManagerContext* context, int create) override
    {
        CDBFolderRec record;
        if (!context || !context->GetDBFSAccess()->GetFolderInfoByID(id_, &record))
            return 0;
        SetFolderRecord(record);
        if (folderId)
            *folderId = record.folderId;
        return 1;
    }

private:
    std::int64_t id_;
};

} // namespace

class VirtualFolder : public ModelTest {
protected:
    // A catalogued folder whose record has the given IS_EXCLUDE byte.
    RefCountPtr<CVirtualFolder> Catalogued(const std::string& path, std::int64_t id, BYTE excluded,
                                           RefCountPtr<CVirtualFolder> parent = {})
    {
        CDBFolderRec record;
        record.folderId = id;
        record.isExclude = excluded;
        Context().Catalogue().AddFolder(record);
        return RefCountPtr<CVirtualFolder>(new CataloguedFolder(std::move(parent), path, id));
    }
};

TEST_F(VirtualFolder, AFolderWithoutItsOwnAnswerTakesItsParents)
{
    RefCountPtr<CVirtualFolder> top = Catalogued("/photos", 1, kAnswerYes);
    RefCountPtr<CVirtualFolder> child = Catalogued("/photos/2004", 2, kAnswerUnknown, top);
    RefCountPtr<CVirtualFolder> kept = Catalogued("/photos/kept", 3, kAnswerNo, top);

    EXPECT_TRUE(child->IsExcludedRecursive(&Context(), 0)) << "byte 0 asks the parent";
    EXPECT_TRUE(child->IsExcludedRecursive(&Context(), 1)) << "and the answer is cached";
    EXPECT_FALSE(kept->IsExcludedRecursive(&Context(), 0)) << "an own answer wins";
    EXPECT_TRUE(top->IsExcluded(&Context()));

    RefCountPtr<CVirtualFolder> lonely = Catalogued("/other", 4, kAnswerUnknown);
    EXPECT_FALSE(lonely->IsExcludedRecursive(&Context(), 0)) << "a top folder with byte 0 is not excluded";
    EXPECT_FALSE(lonely->IsExcluded(&Context()));
}

TEST_F(VirtualFolder, IsExcludedReadsTheRecordAsItIsAndAsksTheParentWithoutCaching)
{
    RefCountPtr<CVirtualFolder> top = Catalogued("/photos", 1, kAnswerYes);
    RefCountPtr<CVirtualFolder> child = Catalogued("/photos/2004", 2, kAnswerUnknown, top);
    EXPECT_TRUE(child->IsExcluded(&Context()));
    EXPECT_FALSE(child->IsExcludedRecursive(&Context(), 1)) << "the parent's answer is not kept by IsExcluded";
}

TEST_F(VirtualFolder, CachedOnlyAsksNoCatalogue)
{
    RefCountPtr<CVirtualFolder> folder = Catalogued("/photos", 1, kAnswerYes);
    EXPECT_FALSE(folder->IsExcludedRecursive(&Context(), 1));
    EXPECT_EQ(Context().Catalogue().Calls(), 0);
}

TEST_F(VirtualFolder, ARefusedExclusionKeepsTheCacheAndAnAcceptedOneReachesTheSubfolders)
{
    ASSERT_EQ(mkdir(Path("a").c_str(), 0755), 0);
    ASSERT_EQ(mkdir(Path("a/b").c_str(), 0755), 0);
    RefCountPtr<CVirtualFolder> a = Catalogued(Path("a"), 7, kAnswerNo), b = Folder(Path("a/b"));
    ASSERT_FALSE(a->IsExcludedRecursive(&Context(), 0));
    const BYTE before = a->GetExcludedCache();

    Context().Catalogue().SetRefusing(true);
    EXPECT_EQ(a->SetExcluded(a, &Context(), 1), 0);
    EXPECT_FALSE(a->IsExcludedRecursive(&Context(), 1));
    EXPECT_EQ(a->GetExcludedCache(), before);
    EXPECT_FALSE(b->IsExcludedRecursive(&Context(), 1));

    Context().Catalogue().SetRefusing(false);
    EXPECT_EQ(a->SetExcluded(a, &Context(), 1), 1);
    EXPECT_TRUE(a->IsExcludedRecursive(&Context(), 1));
    EXPECT_EQ(a->GetExcludedCache(), kAnswerYes);
    EXPECT_TRUE(b->IsExcludedRecursive(&Context(), 1)) << "the cached folders below follow";
    EXPECT_EQ(Context().Catalogue().GetFolder(7).isExclude, kAnswerYes);
}

TEST_F(VirtualFolder, TheCustomSortOrderLivesInTheCatalogueRecord)
{
    RefCountPtr<CVirtualFolder> unknown = Folder(dir_.path());
    EXPECT_EQ(unknown->SetCustomSortOrder(1, &Context()), 0) << "no FOLDER_ID";
    EXPECT_EQ(Context().Catalogue().Calls(), 0);

    RefCountPtr<CVirtualFolder> folder = Catalogued("/photos", 5, kAnswerNo);
    EXPECT_EQ(folder->HasCustomSortOrder(&Context()), 0);
    EXPECT_EQ(folder->SetCustomSortOrder(1, &Context()), 1);
    EXPECT_EQ(Context().Catalogue().GetFolder(5).folderType & 1, 1);
    EXPECT_EQ(folder->HasCustomSortOrder(&Context()), 1);

    Context().Catalogue().SetRefusing(true);
    EXPECT_EQ(folder->SetCustomSortOrder(0, &Context()), 0);
    EXPECT_EQ(folder->GetFolderRecord().folderType & 1, 1) << "a failed write leaves the record";
}

TEST_F(VirtualFolder, TheShareDefinitionStaysInTheRecord)
{
    RefCountPtr<CVirtualFolder> folder = Folder(dir_.path());
    EXPECT_EQ(folder->GetShareDefinitionID(), 0);
    folder->SetShareDefinitionID(12);
    EXPECT_EQ(folder->GetShareDefinitionID(), 12);
    EXPECT_EQ(Context().Catalogue().Calls(), 0);
    EXPECT_TRUE(folder->HasSamePath(Folder(dir_.path() + "/")));
    EXPECT_FALSE(folder->HasSamePath(Folder(kRootFolderPath)));
}

// The disc catalogue written by the real catalogue: its files read back by an outside xBase
// reader and opened by the catalogue itself, each record at its disc path.

#include "catalogue/operations/DBCatalog.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/FolderRootTable.h"
#include "catalogue/tables/FolderTable.h"
#include "core/ThreadLib.h"
#include "datamanager/DBFSAccess.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/testing/PictureCatalogue.h"
#include "discs/content/DiscExtras.h"
#include "discs/wizard/BurnChoices.h"
#include "discs/wizard/tests/WizardFixture.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/Tools.h"

#include <sys/stat.h>

#include <algorithm>
#include <filesystem>

namespace {

// Each asset of the folder's catalogue as "<root name>:<folders>\<name>", sorted.
const char* const kReadBack = R"(
import dbfread, sys
folder = sys.argv[1]
def rows(name):
    return list(dbfread.DBF(folder + '/' + name + '.dbf', encoding='utf-8', char_decode_errors='replace',
                               ignore_missing_memofile=True))
roots = dict((int(r['FOLD_RT_ID']), r) for r in rows('FolderRoot'))
folders = dict((int(f['FOLDER_ID']), f) for f in rows('Folder'))
paths = []
for asset in rows('Asset'):
    parts = [asset['NAME'].strip()]
    node = folders.get(int(asset['FOLDER_ID']))
    root = None
    for depth in range(64):
        if node is None:
            break
        if node['NAME'].strip('\\ '):
            parts.append(node['NAME'].strip('\\ '))
        root = roots.get(int(node['FOLD_RT_ID']))
        node = folders.get(int(node['PRNT_ID'])) if node['PRNT_ID'] else None
    paths.append((root['NAME'].strip() if root else '?') + ':' + '\\'.join(reversed(parts)))
print('\n'.join(sorted(paths)))
)";

class CatalogueRoundTripTest : public ::testing::Test {
protected:
    CatalogueRoundTripTest() : modelScope_(&plugIns_) { uitest::TestApplication(); }
    void SetUp() override
    {
        openedThreads_ = ThreadLib::Initialize() != 0;
        ASSERT_TRUE(catalogue_.Open());
        context_ = std::make_unique<DataManager::CDataManagerContext>(catalogue_.Folder(), "",
                                                                      &catalogue_.layer.GetProtocols());
    }
    void TearDown() override
    {
        if (context_)
            context_->Shutdown();
        context_.reset();
        catalogue_.Close();
        if (openedThreads_)
            ThreadLib::Shutdown();
    }

    modeltest::TestPlugIns plugIns_;
    modeltest::FolderModelScope modelScope_;
    testsupport::TempDir folder_{"disc-catalogue"};
    dmtest::PictureCatalogue catalogue_{folder_.path()};
    std::unique_ptr<DataManager::CDataManagerContext> context_;
    bool openedThreads_ = false;
};

TEST_F(CatalogueRoundTripTest, TheDiscCatalogueHoldsTheDiscFilesAtTheirDiscPaths)
{
    const std::string first = catalogue_.AddPicture("trips/P0.jpg", dmtest::Day(2004, 3, 10));
    const std::string second = catalogue_.AddPicture("trips/P1.jpg", dmtest::Day(2004, 3, 11));
    catalogue_.AddPicture("home/left-out.jpg", dmtest::Day(2004, 3, 12));

    wizardtest::TableSources sources(*context_);
    sources.selections[0] = {first, second};
    BurnChoices choices;
    choices.standardDisc = 1;
    choices.addCatalogue = 1;
    choices.keepStructure = 1;
    choices.fromFileList = 1;
    choices.tempFolder = folder_.file("work");
    std::filesystem::create_directories(choices.tempFolder);
    DiscLayout layout(sources, choices);
    DiscExtras extras(nullptr, MakeDiscCatalogueAccess(context_->GetDBFSAccess()));
    DiscBuild build(layout, choices, extras, false);
    const mode_t old = ::umask(077);
    const bool built = build.Run();
    ::umask(old);
    ASSERT_TRUE(built) << layout.errorCode;
    EXPECT_EQ(build.catalogueFileCount, 2);

    const std::string disc = folder_.file("work/Create Disc/Catalog/70");
    ASSERT_TRUE(std::filesystem::exists(disc + "/ver.bin"));
    struct stat facts {};
    ASSERT_EQ(::stat(disc.c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 0777, 0755u) << "every reader of the disc opens the catalogue";

    const testsupport::ToolAnswer read = testsupport::RunToolAnswer({"/usr/bin/python3", "-c", kReadBack, disc});
    EXPECT_EQ(read.status, 0) << read.output;
    EXPECT_EQ(read.output, "CD:Data\\P0.jpg\nCD:Data\\P1.jpg\n");

    // The catalogue opens it as a disc's catalogue and finds each picture at its disc path.
    EXPECT_EQ(CDBCatalog::IsDiscCatalog(disc.c_str()), 1);
    CDBConnection opened;
    ASSERT_EQ(opened.Connect(disc.c_str(), DB_MODE_EXCLUSIVE), DB_STATUS_SUCCESS);
    CDBCatalog& written = *opened.GetCore().GetCatalog();
    std::int64_t rootId = 0;
    EXPECT_EQ(written.FolderRoot().FindRootByName("CD", rootId), DB_STATUS_SUCCESS);
    std::vector<std::string> paths;
    DATA4* assets = written.Asset().GetDataHandle();
    d4tagSelect(assets, nullptr);
    for (int rc = d4top(assets); rc == r4success; rc = d4skip(assets, 1)) {
        std::string name;
        written.Asset().GetFieldString(written.Asset().FindColumn("NAME"), name);
        std::string folder;
        EXPECT_EQ(written.Folder().GetRelativePath(
                      written.Asset().GetFieldInt64(written.Asset().FindColumn("FOLDER_ID")), folder),
                  DB_STATUS_SUCCESS);
        paths.push_back(folder + name);
    }
    std::sort(paths.begin(), paths.end());
    EXPECT_EQ(paths, (std::vector<std::string>{"\\Data\\P0.jpg", "\\Data\\P1.jpg"}));
    opened.Disconnect();
}

} // namespace

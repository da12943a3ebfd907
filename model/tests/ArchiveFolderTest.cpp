#include "ModelTestSupport.h"

#include "model/ArchiveFolder.h"
#include "model/FileOperation.h"
#include "model/FolderFactory.h"
#include "platform/files/Paths.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/Image.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/Tools.h"

#include <QMessageBox>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <sstream>

namespace {

// Writes a ZIP archive with Python's zipfile: each member "name=text"; a name ending in '/'
// is a folder member. Names are stored exactly as given.
void PythonZip(const std::string& archive, const std::vector<std::pair<std::string, std::string>>& members)
{
    std::vector<std::string> args{"python3", "-c",
                                  "import sys, zipfile\n"
                                  "z = zipfile.ZipFile(sys.argv[1], 'w')\n"
                                  "for i in range(2, len(sys.argv), 2):\n"
                                  "    z.writestr(zipfile.ZipInfo(sys.argv[i], (2004, 6, 1, 12, 0, 0)), sys.argv[i + 1])\n"
                                  "z.close()\n",
                                  archive};
    for (const auto& [name, text] : members) {
        args.push_back(name);
        args.push_back(text);
    }
    ASSERT_EQ(testsupport::RunToolAnswer(args).status, 0);
}

std::string ReadText(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every path below the folder, as `find` lists them, without the folder itself and without
// the tool runner's own files.
std::vector<std::string> Find(const std::string& folder)
{
    std::string output = testsupport::RunToolAnswer({"find", folder, "-mindepth", "1"}).output;
    std::vector<std::string> lines;
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
        if (line.find("/tool-") == std::string::npos)
            lines.push_back(line);
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::vector<std::string> Names(const AssetRecordTable& items)
{
    std::vector<std::string> names;
    for (std::int32_t i = 0; i < items.GetCount(); ++i)
        names.push_back(items[i]->name);
    return names;
}

} // namespace

class ArchiveFolders : public ModelTest {
protected:
    void SetUp() override
    {
        ModelTest::SetUp();
        uitest::TestApplication();
        const char* old = std::getenv("TMPDIR");
        oldTmp_ = old ? old : "";
        hadTmp_ = old != nullptr;
        setenv("TMPDIR", temp_.path().c_str(), 1);
        manager_ = plugintest::StartPlugInManager(plugInFolder_.path(), journal_.path(),
                                                  {LUMVEX_ARCHIVE_MODULE, LUMVEX_NETPBM_MODULE});
        ASSERT_TRUE(manager_);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        archivePlugIns_ = std::make_unique<modeltest::TestPlugIns>(manager_.get());
        for (const char* extension : {"zip", "tar"})
            archivePlugIns_->ClaimArchive(extension);
        archivePlugIns_->AddDecoderFormat("ppm", 4);
        ShutdownFolderModel();
        InitializeFolderModel(archivePlugIns_.get());
        SetArchiveFolderMaker(&MakeArchiveFolder);
        ResetArchivePasswords();
        Context().SetFileType("JPG", 7);
    }
    void TearDown() override
    {
        SetArchivePasswordPrompt({});
        SetMessageBoxHook({});
        ShutdownFolderModel(); // closes every open archive
        SetArchiveFolderMaker(nullptr);
        ModelTest::TearDown();
        if (hadTmp_)
            setenv("TMPDIR", oldTmp_.c_str(), 1);
        else
            unsetenv("TMPDIR");
    }
    std::vector<std::string> List(const std::string& path)
    {
        AssetRecordTable items;
        ItemIDListTable lists;
        RefCountPtr<CVirtualFolder> folder = Folder(path);
        EXPECT_TRUE(folder && folder->IsArchiveFolder()) << path;
        if (!folder || !folder->EnumerateChildren(items, lists, &Context(), 0))
            return {};
        return Names(items);
    }
    std::string Extract(const std::string& path)
    {
        std::string out;
        return Folder(files::ParentPath(path))->GetDisplayPath(path, out, 0, 0, 0) ? out : std::string();
    }

    testsupport::TempDir temp_{"lumvex-archive-tmp"};
    testsupport::TempDir plugInFolder_{"lumvex-archive-plugins"}, journal_{"lumvex-archive-journal"};
    std::unique_ptr<PlugInManager> manager_;
    std::unique_ptr<modeltest::TestPlugIns> archivePlugIns_;
    std::string oldTmp_;
    bool hadTmp_ = false;
};

TEST_F(ArchiveFolders, MembersListLevelByLevelWithImpliedFolders)
{
    PythonZip(Path("x.zip"), {{"a/b/c.jpg", "pic"}});
    EXPECT_EQ(List(Path("x.zip")), std::vector<std::string>{"a"});
    EXPECT_EQ(List(Path("x.zip/a")), std::vector<std::string>{"b"});
    EXPECT_EQ(List(Path("x.zip/a/b")), std::vector<std::string>{"c.jpg"});
    RefCountPtr<CVirtualFolder> root = Folder(Path("x.zip"));
    EXPECT_TRUE(root->IsContainer(Path("x.zip/a"), nullptr, &Context()));
    EXPECT_TRUE(root->IsContainer(Path("x.zip/a/b"), nullptr, &Context()));
    EXPECT_FALSE(root->IsContainer(Path("x.zip/a/b/c.jpg"), nullptr, &Context()));
    EXPECT_FALSE(root->IsContainer(Path("x.zip/nothing"), nullptr, &Context()));
    EXPECT_TRUE(Context().GetEntry(Path("x.zip/a"))->IsContainer()) << "an entry named by path alone";
    EXPECT_TRUE(root->HasSubfolders(&Context(), false, 0));
    EXPECT_FALSE(Folder(Path("x.zip/a/b"))->HasSubfolders(&Context(), true, 0));
    EXPECT_EQ(ReadText(Extract(Path("x.zip/a/b/c.jpg"))), "pic");
}

TEST_F(ArchiveFolders, TarArchivesOpenAsFoldersToo)
{
    ASSERT_EQ(files::CreateFolders(Path("src/d")), ERROR_SUCCESS);
    WriteFile("src/d/one.jpg", "1");
    WriteFile("src/two.jpg", "2");
    ASSERT_EQ(testsupport::RunToolAnswer({"bsdtar", "-cf", Path("t.tar"), "-C", Path("src"), "d", "two.jpg"}).status,
              0);
    std::vector<std::string> root = List(Path("t.tar"));
    std::sort(root.begin(), root.end());
    EXPECT_EQ(root, (std::vector<std::string>{"d", "two.jpg"}));
    EXPECT_EQ(List(Path("t.tar/d")), std::vector<std::string>{"one.jpg"});
    EXPECT_EQ(ReadText(Extract(Path("t.tar/d/one.jpg"))), "1");
}

TEST_F(ArchiveFolders, CaseIsKeptAndMembersThatLeaveTheArchiveAreRefused)
{
    PythonZip(Path("x.zip"), {{"A.jpg", "upper"},
                              {"a.jpg", "lower"},
                              {"../x", "climb"},
                              {"/x", "root"},
                              {"d/../../y", "hidden climb"},
                              {"Dir/1.jpg", "1"},
                              {"dir/2.jpg", "2"},
                              {"sub/", ""},
                              {"sub/3.jpg", "3"}});
    std::vector<std::string> root = List(Path("x.zip"));
    std::sort(root.begin(), root.end());
    ASSERT_EQ(root.size(), 4u) << "A.jpg, a.jpg, one of Dir and dir, sub";
    EXPECT_EQ(root[0], "A.jpg");
    EXPECT_TRUE(root[1] == "Dir" || root[1] == "dir");
    EXPECT_EQ(root[2], "a.jpg");
    EXPECT_EQ(root[3], "sub");
    EXPECT_EQ(ReadText(Extract(Path("x.zip/A.jpg"))), "upper");
    EXPECT_EQ(ReadText(Extract(Path("x.zip/a.jpg"))), "lower");
    EXPECT_EQ(Extract(Path("x.zip/x")), "");
    // A folder member with everything below it, never itself again.
    const std::string sub = Extract(Path("x.zip/sub"));
    ASSERT_FALSE(sub.empty());
    EXPECT_EQ(ReadText(sub + "/3.jpg"), "3");

    // Nothing was written beside the archive or loose in the temporary folder.
    for (const std::string& path : Find(dir_.path()))
        EXPECT_TRUE(path == Path("x.zip")) << path;
    for (const std::string& path : Find(temp_.path()))
        EXPECT_EQ(path.compare(0, temp_.path().size() + 16, temp_.path() + "/lumvex-archive-"), 0) << path;
}

TEST_F(ArchiveFolders, AnExtractedMemberEqualsWhatUnzipGives)
{
    std::string bytes;
    for (int i = 0; i < 70000; ++i)
        bytes.push_back(static_cast<char>((i * 7919) % 251));
    ASSERT_EQ(files::CreateFolders(Path("src")), ERROR_SUCCESS);
    WriteFile("src/photo.jpg", bytes);
    ASSERT_EQ(testsupport::RunToolAnswer({"zip", "-q", "-j", Path("z.zip"), Path("src/photo.jpg")}).status, 0);
    const testsupport::ToolAnswer unzip = testsupport::RunToolAnswer({"unzip", "-p", Path("z.zip"), "photo.jpg"});
    ASSERT_EQ(unzip.status, 0);
    EXPECT_EQ(ReadText(Extract(Path("z.zip/photo.jpg"))), unzip.output);
    EXPECT_EQ(unzip.output, bytes);
}

TEST_F(ArchiveFolders, AWrongPasswordAnsweredNoStopsQuestionsUntilTheNextListing)
{
    ASSERT_EQ(files::CreateFolders(Path("src")), ERROR_SUCCESS);
    WriteFile("src/p.ppm", std::string("P6\n2 1\n255\n") + std::string("\xff\x00\x00\x00\x00\xff", 6));
    ASSERT_EQ(testsupport::RunToolAnswer({"zip", "-q", "-j", "-P", "secret", Path("e.zip"), Path("src/p.ppm")}).status,
              0);
    int prompts = 0, retries = 0;
    std::string answer = "wrong";
    SetArchivePasswordPrompt([&](const std::string& text, std::string* password) {
        ++prompts;
        EXPECT_EQ(text, "p.ppm");
        *password = answer;
        return true;
    });
    SetMessageBoxHook([&](QMessageBox&) {
        ++retries;
        return IDNO;
    });
    ASSERT_EQ(List(Path("e.zip")), std::vector<std::string>{"p.ppm"});
    RefCountPtr<CVirtualFolder> archive = Folder(Path("e.zip"));
    {
        std::unique_ptr<Image> image(archive->CreateImageSourceForPath(Path("e.zip/p.ppm"), 0));
        ASSERT_TRUE(image);
        EXPECT_LE(image->GetPageCount(), 0);
    }
    EXPECT_EQ(prompts, 1);
    EXPECT_EQ(retries, 1);
    EXPECT_EQ(std::unique_ptr<Image>(archive->CreateImageSourceForPath(Path("e.zip/p.ppm"), 0)), nullptr);
    EXPECT_EQ(archive->CreateThumbnail(Path("e.zip/p.ppm"), &Context(), 0, 0, 0, 1), nullptr);
    EXPECT_EQ(prompts, 1) << "no more questions";

    answer = "secret";
    ASSERT_EQ(List(Path("e.zip")), std::vector<std::string>{"p.ppm"}) << "listing again allows the question";
    std::unique_ptr<Image> image(archive->CreateImageSourceForPath(Path("e.zip/p.ppm"), 0));
    ASSERT_TRUE(image);
    EXPECT_EQ(image->GetPageCount(), 1);
    EXPECT_EQ(image->GetPageWidth(0), 2);
    EXPECT_EQ(prompts, 2);
    EXPECT_EQ(ReadText(Extract(Path("e.zip/p.ppm"))), ReadText(Path("src/p.ppm"))) << "the password is remembered";
    EXPECT_EQ(prompts, 2);
}

TEST_F(ArchiveFolders, ClosingRemovesWhatWasExtractedButKeptFilesAndNestedCopies)
{
    PythonZip(Path("inner.zip"), {{"deep/c.jpg", "c"}});
    const std::string inner = ReadText(Path("inner.zip"));
    PythonZip(Path("outer.zip"), {{"keep.jpg", "k"}, {"gone.jpg", "g"}, {"dir/x.jpg", "x"}});
    // Put the inner archive into the outer one with zipfile's append mode.
    ASSERT_EQ(testsupport::RunToolAnswer({"python3", "-c",
                                          "import sys, zipfile\n"
                                          "z = zipfile.ZipFile(sys.argv[1], 'a')\n"
                                          "z.write(sys.argv[2], 'inner.zip')\n"
                                          "z.close()\n",
                                          Path("outer.zip"), Path("inner.zip")})
                  .status,
              0);
    files::DeleteFile(Path("inner.zip"));

    auto* outer = dynamic_cast<CArchiveFolder*>(Folder(Path("outer.zip")).Get());
    ASSERT_TRUE(outer);
    ArchiveContentsPtr contents = outer->Contents(false, false);
    ASSERT_TRUE(contents);
    std::string kept;
    ASSERT_TRUE(outer->ExtractMember(*contents, contents->Find("keep.jpg"), &kept, kExtractKeep));
    EXPECT_FALSE(Extract(Path("outer.zip/gone.jpg")).empty());
    EXPECT_FALSE(Extract(Path("outer.zip/dir/x.jpg")).empty());

    EXPECT_EQ(List(Path("outer.zip/inner.zip")), std::vector<std::string>{"deep"});
    EXPECT_EQ(ReadText(Extract(Path("outer.zip/inner.zip/deep/c.jpg"))), "c");
    auto* nested = dynamic_cast<CArchiveFolder*>(Folder(Path("outer.zip/inner.zip")).Get());
    ASSERT_TRUE(nested);
    EXPECT_EQ(ReadText(nested->GetArchivePath()), inner) << "the nested archive opens from its copy";

    nested->Invalidate();
    outer->Invalidate();
    EXPECT_FALSE(files::Exists(nested->GetArchivePath()));
    std::vector<std::string> left = Find(temp_.path());
    ASSERT_EQ(left.size(), 2u) << "the kept file and its archive's folder";
    EXPECT_EQ(left[0], files::ParentPath(kept));
    EXPECT_EQ(left[1], kept);
    EXPECT_EQ(ReadText(kept), "k");
    EXPECT_EQ(contents->handle, nullptr) << "a holder of closed contents sees them closed";
}

TEST_F(ArchiveFolders, CopyingAnArchiveCopiesItsMembersRecordsWithoutExtracting)
{
    PythonZip(Path("x.zip"), {{"a.jpg", "a"}, {"in/b.jpg", "b"}});
    ASSERT_EQ(files::CreateFolders(Path("out")), ERROR_SUCCESS);
    Context().GetEntry(Path("x.zip/a.jpg"))->SetRating(3, kSetCatalogue);
    Context().GetEntry(Path("x.zip/in/b.jpg"))->SetRating(4, kSetCatalogue);
    FileOperationRequest request;
    request.operation = FILEOP_COPY;
    request.entries->Add(Context().GetEntry(Path("x.zip")));
    request.target = Folder(Path("out"));
    EXPECT_EQ(request.target->DoFileOperation(&request, &Context()), FILEOP_DONE);
    EXPECT_EQ(ReadText(Path("out/x.zip")), ReadText(Path("x.zip")));
    auto folderId = [&](const std::string& path) {
        std::int64_t id = 0;
        Folder(path)->GetDatabaseIDs(&id, nullptr, &Context(), 0);
        return id;
    };
    EXPECT_EQ(Context().Catalogue().FindAsset(folderId(Path("out/x.zip")), "a.jpg").rating, 3);
    EXPECT_EQ(Context().Catalogue().FindAsset(folderId(Path("out/x.zip/in")), "b.jpg").rating, 4);
    for (const std::string& path : Find(temp_.path()))
        EXPECT_TRUE(files::IsFolder(path)) << "nothing extracted: " << path;
}

TEST_F(ArchiveFolders, TheArchiveRootIsStrippedAsAnExactPrefix)
{
    ASSERT_EQ(files::CreateFolders(Path("x.zip.old")), ERROR_SUCCESS);
    PythonZip(Path("x.zip.old/x.zip"), {{"y/z.jpg", "z"}, {"x.zip/w.jpg", "w"}});
    EXPECT_EQ(List(Path("x.zip.old/x.zip/y")), std::vector<std::string>{"z.jpg"});
    EXPECT_EQ(List(Path("x.zip.old/x.zip/x.zip")), std::vector<std::string>{"w.jpg"});
    auto* archive = dynamic_cast<CArchiveFolder*>(Folder(Path("x.zip.old/x.zip")).Get());
    ASSERT_TRUE(archive);
    EXPECT_EQ(archive->GetMemberSubPath(Path("x.zip.old/x.zip/x.zip/w.jpg")), "x.zip/w.jpg");
    EXPECT_EQ(archive->GetMemberSubPath(Path("x.zip.older/y")), "") << "a look-alike prefix is elsewhere";
}

TEST_F(ArchiveFolders, AnArchiveWithoutExtensionIsTriedAgainstThePlugIns)
{
    PythonZip(Path("noextension"), {{"a.jpg", "a"}});
    WriteFile("plain", "no archive at all");
    AmpOpenRecord record{1, nullptr, nullptr, nullptr};
    const std::string archive = Path("noextension"), plain = Path("plain");
    record.path = archive.c_str();
    AM_PlugIn* plugIn = manager_->FindArchiveManager(&record);
    ASSERT_TRUE(plugIn);
    EXPECT_EQ(plugIn->GetFileName(), "AM_Archive.zpm");
    record.path = plain.c_str();
    EXPECT_EQ(manager_->FindArchiveManager(&record), nullptr);
    EXPECT_TRUE(manager_->IsArchiveFile(Path("x.ZIP").c_str())) << "extensions in any case";
    EXPECT_FALSE(manager_->IsArchiveFile(Path("x.jpg").c_str()));
}

TEST_F(ArchiveFolders, IconsComeByNameWithoutOpeningTheArchive)
{
    PythonZip(Path("x.zip"), {{"a/c.jpg", "c"}, {"d.jpg", "d"}, {"notes.txt", "n"}, {"in.zip", "z"}});
    RefCountPtr<CVirtualFolder> root = Folder(Path("x.zip"));
    const int jpeg = root->GetIconIndex(0, 0, nullptr, Path("x.zip/a/c.jpg"));
    EXPECT_GE(jpeg, 0);
    EXPECT_EQ(root->GetIconIndex(0, 0, nullptr, Path("x.zip/d.jpg")), jpeg) << "one icon per type";
    EXPECT_NE(root->GetIconIndex(0, 0, nullptr, Path("x.zip/notes.txt")), jpeg);
    const int folder = root->GetIconIndex(0, 1, nullptr, Path("x.zip/a"));
    EXPECT_GE(folder, 0);
    EXPECT_NE(folder, jpeg);
    EXPECT_NE(root->GetIconIndex(0, 1, nullptr, Path("x.zip/in.zip")), folder) << "a nested archive is no plain folder";
    for (const auto& made : std::filesystem::directory_iterator(temp_.path()))
        EXPECT_NE(made.path().filename().string().rfind("lumvex-archive-", 0), 0u) << "nothing was opened or extracted";
}

TEST_F(ArchiveFolders, TheFoldersOfARenamedArchiveFollowItsNewName)
{
    PythonZip(Path("trip.zip"), {{"2004/a.jpg", "a"}});
    RefCountPtr<CVirtualFolder> rootFolder = Folder(Path("trip.zip"));
    RefCountPtr<CVirtualFolder> yearFolder = Folder(Path("trip.zip/2004"));
    auto* root = dynamic_cast<CArchiveFolder*>(rootFolder.Get());
    auto* year = dynamic_cast<CArchiveFolder*>(yearFolder.Get());
    ASSERT_TRUE(root && year);
    EXPECT_EQ(List(Path("trip.zip/2004")), std::vector<std::string>{"a.jpg"});
    root->Invalidate(); // a rename closes the archive first
    ASSERT_EQ(std::rename(Path("trip.zip").c_str(), Path("holiday.zip").c_str()), 0);
    RenameCachedFolders(rootFolder, Path("holiday.zip"));
    EXPECT_EQ(root->GetArchivePath(), Path("holiday.zip"));
    EXPECT_EQ(year->GetArchivePath(), Path("holiday.zip"));
    EXPECT_EQ(year->GetMemberSubPath(Path("holiday.zip/2004/a.jpg")), "2004/a.jpg");
    AssetRecordTable items;
    ItemIDListTable lists;
    ASSERT_TRUE(year->EnumerateChildren(items, lists, &Context(), 0));
    ASSERT_EQ(items.GetCount(), 1);
    EXPECT_EQ(std::string(items[0]->name), "a.jpg");
    EXPECT_EQ(ReadText(Extract(Path("holiday.zip/2004/a.jpg"))), "a");
}

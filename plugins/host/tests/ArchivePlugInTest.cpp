// The archive manager over libarchive through the host's wrapper: archives made by zip, 7z
// and tar list and extract as the tools wrote them, passwords go through the host's callback,
// buffers are never written past, and archives it writes pass the tools' own tests.

#include "plugins/host/ArchivePlugIn.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <sys/stat.h>
#include <utime.h>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr DWORD kZip = LVX_FORMAT_CODE('Z', 'I', 'P', 0);
constexpr DWORD kTar = LVX_FORMAT_CODE('T', 'A', 'R', 0);
constexpr DWORD k7z = LVX_FORMAT_CODE('7', 'Z', 0, 0);
constexpr std::int64_t kEpoch = 116444736000000000LL;

void WriteFile(const std::string& path, const std::string& bytes, time_t mtime)
{
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    struct utimbuf times{mtime, mtime};
    utime(path.c_str(), &times);
}

// Bytes that compress: text lines with a counter.
std::string Compressible(std::size_t size)
{
    std::string text;
    for (int i = 0; text.size() < size; ++i)
        text += "line " + std::to_string(i) + " of a picture list\n";
    text.resize(size);
    return text;
}

// Bytes that do not.
std::string Noise(std::size_t size)
{
    std::string bytes(size, '\0');
    std::uint32_t x = 2463534242u;
    for (char& c : bytes) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        c = static_cast<char>(x);
    }
    return bytes;
}

struct Member {
    std::string path;
    std::uint32_t size;
    bool folder;
    std::int64_t seconds; // since 1970; 0 when the archive holds no time
};

// What the host answers for passwords in a test: a list of answers given in turn.
struct PasswordScript {
    std::vector<std::pair<int32_t, std::string>> answers;
    std::vector<std::uint32_t> flags;
    static int32_t Answer(void* data, uint32_t flags, const char*, int32_t size, char* buffer)
    {
        auto* script = static_cast<PasswordScript*>(data);
        script->flags.push_back(flags);
        std::memset(buffer, 0, static_cast<std::size_t>(size));
        if (script->answers.empty())
            return LVX_AMP_CANCELLED;
        auto [code, text] = script->answers.front();
        script->answers.erase(script->answers.begin());
        std::snprintf(buffer, static_cast<std::size_t>(size), "%s", text.c_str());
        return code;
    }
};

class ArchiveManager : public ::testing::Test {
protected:
    void SetUp() override
    {
        manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(), {LUMVEX_ARCHIVE_MODULE});
        ASSERT_TRUE(manager_);
        manager_->ScanFolders(LVX_FAMILY_ARCHIVE);
        Table<AM_PlugIn> archives;
        manager_->GetArchivePlugIns(archives);
        ASSERT_EQ(archives.GetCount(), 1);
        plugIn_ = archives[0];
        ASSERT_EQ(plugIn_->GetFileName(), "AM_Archive.zpm");

        // The fixture: a folder member, one in a sub-folder, one large and incompressible.
        files_ = {{"Album/b.txt", Compressible(3000)}, {"a.txt", "first picture's note\n"},
                  {"Noise.bin", Noise(300 * 1024)}, {"Album/Deep/c.txt", ""}};
        for (const auto& [name, bytes] : files_)
            WriteFile(source_.file(name), bytes, kTime);
        struct utimbuf times{kTime, kTime};
        utime(source_.file("Album/Deep").c_str(), &times);
        utime(source_.file("Album").c_str(), &times);
    }

    // Runs the tool in the source folder, so that member names are relative.
    void Make(std::vector<std::string> arguments)
    {
        const fs::path old = fs::current_path();
        fs::current_path(source_.path());
        const testsupport::ToolAnswer answer = testsupport::RunToolAnswer(arguments);
        fs::current_path(old);
        ASSERT_EQ(answer.status, 0) << answer.output;
    }

    LvxArchiveHandle Open(const std::string& path, PasswordScript* script = nullptr, LONG expect = 0)
    {
        AmpOpenRecord record{1, path.c_str(), script ? &PasswordScript::Answer : nullptr, script};
        LvxArchiveHandle handle = nullptr;
        EXPECT_EQ(plugIn_->OpenArchive(&record, &handle), expect) << path;
        return handle;
    }

    void Close(LvxArchiveHandle handle, LONG expect = 0)
    {
        AmpCloseRecord close{};
        EXPECT_EQ(plugIn_->CloseArchive(handle, &close), expect);
    }

    std::vector<AMP_FileInfoS> List(LvxArchiveHandle handle)
    {
        AmpArchiveInfo info{};
        EXPECT_EQ(plugIn_->GetArchiveInfo(handle, &info), 0);
        return std::vector<AMP_FileInfoS>(info.files, info.files + info.count);
    }

    static std::vector<Member> Describe(const std::vector<AMP_FileInfoS>& records)
    {
        std::vector<Member> members;
        for (const AMP_FileInfoS& r : records) {
            const std::int64_t ticks = static_cast<std::int64_t>(static_cast<std::uint64_t>(r.timeHigh) << 32 | r.timeLow);
            members.push_back({r.path, r.size, (r.flags & LVX_AMP_MEMBER_FOLDER) != 0,
                               ticks ? (ticks - kEpoch) / 10000000 : 0});
        }
        std::sort(members.begin(), members.end(), [](const Member& a, const Member& b) {
            return strcasecmp(a.path.c_str(), b.path.c_str()) < 0;
        });
        return members;
    }

    const AMP_FileInfoS* Find(const std::vector<AMP_FileInfoS>& records, const std::string& path)
    {
        for (const AMP_FileInfoS& r : records)
            if (path == r.path)
                return &r;
        ADD_FAILURE() << "no member " << path;
        return nullptr;
    }

    LONG ExtractToMemory(LvxArchiveHandle handle, const AMP_FileInfoS& member, std::string* out)
    {
        std::string buffer(member.size, '\0');
        AmpDecodeTarget target{0, nullptr, buffer.data(), nullptr, nullptr, buffer.size()};
        const LONG rc = plugIn_->FileDecode(handle, &member, &target);
        *out = buffer;
        return rc;
    }

    LONG ExtractBySteps(LvxArchiveHandle handle, const AMP_FileInfoS& member, std::string* out, int* steps)
    {
        std::string buffer(member.size, '\0');
        AmpDecodeTarget target{0, nullptr, buffer.data(), nullptr, nullptr, buffer.size()};
        LvxExtractState state = nullptr;
        LONG rc = plugIn_->FileDecodeStart(handle, &state, &member, &target);
        *steps = 0;
        AmpDecodeProgress progress{};
        while (rc == 0) {
            rc = plugIn_->FileDecodeStep(state, &progress);
            ++*steps;
            if (rc != 0 || progress.available == member.size)
                break;
        }
        if (state)
            plugIn_->FileDecodeStop(state);
        *out = buffer;
        return rc;
    }

    // Writes an archive of every fixture file (and the folders) through the plug-in.
    LONG Write(const std::string& path, DWORD format, PasswordScript* script = nullptr,
               std::vector<AMP_FileInfoS>* added = nullptr)
    {
        AmpCreateRecord create{1, path.c_str(), format, script ? &PasswordScript::Answer : nullptr, script};
        LvxArchiveHandle handle = nullptr;
        LONG rc = plugIn_->CreateArchive(&create, &handle);
        if (rc != 0)
            return rc;
        std::vector<std::string> names = {"Album", "Album/Deep"};
        for (const auto& [name, bytes] : files_)
            names.push_back(name);
        rc = AddNames(handle, names, added);
        AmpCloseRecord close{};
        const LONG closed = plugIn_->CloseArchive(handle, &close);
        return rc != 0 ? rc : closed;
    }

    LONG AddNames(LvxArchiveHandle handle, const std::vector<std::string>& names, std::vector<AMP_FileInfoS>* added,
                  AmpAddProgressCallback progress = nullptr, void* data = nullptr)
    {
        std::vector<std::string> paths;
        for (const std::string& name : names)
            paths.push_back(source_.file(name));
        std::vector<const char*> pathList;
        std::vector<const char*> nameList;
        for (std::size_t i = 0; i < names.size(); ++i) {
            pathList.push_back(paths[i].c_str());
            nameList.push_back(names[i].c_str());
        }
        pathList.push_back(nullptr);
        nameList.push_back(nullptr);
        uint32_t size = 0;
        EXPECT_EQ(plugIn_->GetDefaultAddParams(kZip, &size, nullptr), -5);
        std::vector<char> params(size);
        EXPECT_EQ(plugIn_->GetDefaultAddParams(kZip, &size, params.data()), 0);
        AmpAddRequest request{0, pathList.data(), nameList.data(), progress, data};
        const AMP_FileInfoS* records = nullptr;
        const LONG rc = plugIn_->AddFiles(handle, params.data(), &request, &records);
        if (rc == 0 && added)
            added->assign(records, records + names.size());
        return rc;
    }

    std::vector<std::string> FolderNames(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    static constexpr time_t kTime = 1086091200; // 2004-06-01 12:00:00 UTC, an even second

    testsupport::TempDir plugIns_;
    testsupport::TempDir journal_;
    testsupport::TempDir source_;
    testsupport::TempDir out_;
    std::unique_ptr<PlugInManager> manager_;
    AM_PlugIn* plugIn_ = nullptr;
    std::vector<std::pair<std::string, std::string>> files_;
};

struct ToolCase {
    const char* name;
    const char* archive;
    std::vector<std::string> arguments; // the archive's path is appended at {}
};

std::vector<ToolCase> ToolCases()
{
    return {
        {"zip", "t.zip", {"zip", "-q", "-r", "{}", "Album", "a.txt", "Noise.bin"}},
        {"7z", "t.7z", {"7z", "a", "-bd", "-bso0", "{}", "Album", "a.txt", "Noise.bin"}},
        {"tar", "t.tar", {"bsdtar", "-cf", "{}", "Album", "a.txt", "Noise.bin"}},
        {"tgz", "t.tgz", {"bsdtar", "-czf", "{}", "Album", "a.txt", "Noise.bin"}},
    };
}

TEST_F(ArchiveManager, ToolArchivesListAndExtractAsWritten)
{
    for (const ToolCase& tool : ToolCases()) {
        SCOPED_TRACE(tool.name);
        const std::string archive = out_.file(tool.archive);
        std::vector<std::string> arguments = tool.arguments;
        std::replace(arguments.begin(), arguments.end(), std::string("{}"), archive);
        Make(arguments);
        LvxArchiveHandle handle = Open(archive);
        ASSERT_TRUE(handle);
        const std::vector<AMP_FileInfoS> records = List(handle);
        std::vector<Member> members = Describe(records);
        std::vector<std::string> paths;
        for (const Member& m : members) {
            paths.push_back(m.path);
            EXPECT_EQ(m.seconds, kTime) << m.path;
        }
        EXPECT_EQ(paths, (std::vector<std::string>{"a.txt", "Album/", "Album/b.txt", "Album/Deep/", "Album/Deep/c.txt",
                                                   "Noise.bin"}));
        for (const auto& [name, bytes] : files_) {
            SCOPED_TRACE(name);
            const AMP_FileInfoS* member = Find(records, name);
            ASSERT_TRUE(member);
            EXPECT_EQ(member->size, bytes.size());
            EXPECT_FALSE(member->flags & LVX_AMP_MEMBER_FOLDER);
            std::string whole;
            EXPECT_EQ(ExtractToMemory(handle, *member, &whole), 0);
            EXPECT_TRUE(whole == bytes);
            std::string stepped;
            int steps = 0;
            EXPECT_EQ(ExtractBySteps(handle, *member, &stepped, &steps), 0);
            EXPECT_TRUE(stepped == bytes);
            if (bytes.size() > 256 * 1024) {
                EXPECT_GT(steps, 1);
            }
            const std::string file = out_.file(std::string(tool.name) + "-member");
            AmpDecodeTarget target{0, file.c_str(), nullptr, nullptr, nullptr, 0};
            EXPECT_EQ(plugIn_->FileDecode(handle, member, &target), 0);
            EXPECT_TRUE(testsupport::ReadFile(file) == bytes);
        }
        EXPECT_TRUE(Find(records, "Album/")->flags & LVX_AMP_MEMBER_FOLDER);
        Close(handle);
    }
}

// The host says how much room its buffer has; a member larger than that fails without a byte
// written past it, in both forms of extraction.
TEST_F(ArchiveManager, ExtractionNeverWritesPastTheBuffer)
{
    const std::string archive = out_.file("t.zip");
    Make({"zip", "-q", archive, "Noise.bin", "a.txt"});
    LvxArchiveHandle handle = Open(archive);
    ASSERT_TRUE(handle);
    const std::vector<AMP_FileInfoS> records = List(handle);
    for (const char* name : {"Noise.bin", "a.txt"}) {
        SCOPED_TRACE(name);
        AMP_FileInfoS member = *Find(records, name);
        std::string buffer(member.size + 64, '#');
        const std::size_t room = member.size - 1;
        AmpDecodeTarget target{0, nullptr, buffer.data(), nullptr, nullptr, room};
        EXPECT_NE(plugIn_->FileDecode(handle, &member, &target), 0);
        LvxExtractState state = nullptr;
        EXPECT_NE(plugIn_->FileDecodeStart(handle, &state, &member, &target), 0);
        EXPECT_EQ(state, nullptr);
        // A record whose size the host understated meets the true length of the data.
        member.size -= 1;
        EXPECT_NE(plugIn_->FileDecode(handle, &member, &target), 0);
        EXPECT_EQ(buffer.substr(room), std::string(64 + 1, '#'));
    }
    Close(handle);
}

TEST_F(ArchiveManager, EncryptedZipAsksTheHostOncePerTry)
{
    const std::string archive = out_.file("secret.zip");
    Make({"zip", "-q", "-P", "open sesame", archive, "a.txt"});
    LvxArchiveHandle handle = Open(archive);
    ASSERT_TRUE(handle);
    const std::vector<AMP_FileInfoS> records = List(handle);
    const AMP_FileInfoS* member = Find(records, "a.txt");
    ASSERT_TRUE(member);
    EXPECT_TRUE(member->flags & LVX_AMP_MEMBER_ENCRYPTED);
    Close(handle);

    struct Case {
        const char* name;
        std::vector<std::pair<int32_t, std::string>> answers;
        LONG result;
        std::size_t questions;
    } cases[] = {
        {"right", {{0, "open sesame"}}, 0, 1},
        {"wrong", {{0, "open sesamo"}, {0, "open sesame"}}, LVX_AMP_WRONG_PASSWORD, 1},
        {"cancelled", {{LVX_AMP_CANCELLED, ""}}, LVX_AMP_CANCELLED, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PasswordScript script{c.answers, {}};
        handle = Open(archive, &script);
        ASSERT_TRUE(handle);
        std::string bytes;
        EXPECT_EQ(ExtractToMemory(handle, *Find(List(handle), "a.txt"), &bytes), c.result);
        ASSERT_EQ(script.flags.size(), c.questions);
        EXPECT_TRUE(script.flags[0] & LVX_AMP_PASSWORD_MEMBER);
        if (c.result == 0) {
            EXPECT_EQ(bytes, files_[1].second);
        }
        // After a wrong answer the host asks again, and the next call takes the new one.
        if (c.result == LVX_AMP_WRONG_PASSWORD) {
            EXPECT_EQ(ExtractToMemory(handle, *Find(List(handle), "a.txt"), &bytes), 0);
            EXPECT_EQ(bytes, files_[1].second);
        }
        Close(handle);
    }
}

TEST_F(ArchiveManager, WrittenArchivesPassTheToolsTests)
{
    struct Case {
        const char* name;
        DWORD format;
        std::vector<std::string> check; // the archive's path appended
    } cases[] = {
        {"t.zip", kZip, {"unzip", "-tq"}},
        {"t.7z", k7z, {"7z", "t", "-bd"}},
        {"t.tar", kTar, {"bsdtar", "-tvf"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string archive = out_.file(c.name);
        std::vector<AMP_FileInfoS> added;
        ASSERT_EQ(Write(archive, c.format, nullptr, &added), 0);
        std::vector<std::string> check = c.check;
        check.push_back(archive);
        const testsupport::ToolAnswer answer = testsupport::RunToolAnswer(check);
        EXPECT_EQ(answer.status, 0) << answer.output;
        // The records of the added files, then the archive read back.
        ASSERT_EQ(added.size(), files_.size() + 2);
        EXPECT_TRUE(added[0].flags & LVX_AMP_MEMBER_FOLDER);
        EXPECT_EQ(added[2].size, files_[0].second.size());
        if (c.format == kZip) {
            EXPECT_LT(added[2].storedSize, added[2].size / 2);
        }
        LvxArchiveHandle handle = Open(archive);
        ASSERT_TRUE(handle);
        const std::vector<AMP_FileInfoS> records = List(handle);
        EXPECT_EQ(records.size(), files_.size() + 2);
        for (const auto& [name, bytes] : files_) {
            std::string back;
            EXPECT_EQ(ExtractToMemory(handle, *Find(records, name), &back), 0);
            EXPECT_TRUE(back == bytes) << name;
        }
        Close(handle);
    }
    // Nothing but the archives is left in their folder.
    EXPECT_EQ(FolderNames(out_.path()), (std::vector<std::string>{"t.7z", "t.tar", "t.zip"}));
}

TEST_F(ArchiveManager, PasswordProtectedZipTestsWithItsPassword)
{
    const std::string archive = out_.file("locked.zip");
    PasswordScript script{{{0, "Tr1p-2004!"}}, {}};
    ASSERT_EQ(Write(archive, kZip, &script), 0);
    ASSERT_EQ(script.flags.size(), 1u);
    EXPECT_TRUE(script.flags[0] & LVX_AMP_PASSWORD_ARCHIVE);
    EXPECT_EQ(testsupport::RunToolAnswer({"7z", "t", "-bd", "-pTr1p-2004!", archive}).status, 0);
    EXPECT_NE(testsupport::RunToolAnswer({"7z", "t", "-bd", "-pwrong", archive}).status, 0);
    // The host that has no password for the archive answers -13: the members stay open.
    const std::string plain = out_.file("plain.zip");
    PasswordScript none{{{LVX_AMP_NOT_UNDERSTOOD, ""}}, {}};
    ASSERT_EQ(Write(plain, kZip, &none), 0);
    EXPECT_EQ(testsupport::RunToolAnswer({"unzip", "-tq", plain}).status, 0);
    // A cancelled question writes nothing.
    PasswordScript cancelled{{{LVX_AMP_CANCELLED, ""}}, {}};
    EXPECT_EQ(Write(out_.file("never.zip"), kZip, &cancelled), LVX_AMP_CANCELLED);
    EXPECT_FALSE(fs::exists(out_.file("never.zip")));
}

// Adding rewrites the archive beside itself: a member of the same name is replaced, and a run
// that fails leaves the old archive's bytes and no temporary file.
TEST_F(ArchiveManager, AddingToAnExistingArchiveKeepsItWholeOnFailure)
{
    const std::string archive = out_.file("album.zip");
    Make({"zip", "-q", archive, "a.txt", "Noise.bin"});
    WriteFile(source_.file("a.txt"), "a newer note\n", kTime + 60);
    WriteFile(source_.file("new.txt"), "added later\n", kTime);

    LvxArchiveHandle handle = Open(archive);
    ASSERT_TRUE(handle);
    ASSERT_EQ(AddNames(handle, {"a.txt", "new.txt"}, nullptr), 0);
    Close(handle);
    EXPECT_EQ(testsupport::RunToolAnswer({"unzip", "-tq", archive}).status, 0);
    handle = Open(archive);
    std::vector<Member> members = Describe(List(handle));
    ASSERT_EQ(members.size(), 3u);
    EXPECT_EQ(members[0].path, "a.txt");
    EXPECT_EQ(members[0].size, 13u);
    std::string bytes;
    EXPECT_EQ(ExtractToMemory(handle, *Find(List(handle), "new.txt"), &bytes), 0);
    EXPECT_EQ(bytes, "added later\n");
    Close(handle);

    const std::string before = testsupport::ReadFile(archive);
    handle = Open(archive);
    EXPECT_NE(AddNames(handle, {"new.txt", "missing.txt"}, nullptr), 0);
    Close(handle, LVX_AMP_ERROR);
    EXPECT_TRUE(testsupport::ReadFile(archive) == before);
    EXPECT_EQ(FolderNames(out_.path()), (std::vector<std::string>{"album.zip"}));
}

TEST_F(ArchiveManager, CancelledAddingLeavesNoNewArchive)
{
    const std::string archive = out_.file("stopped.tar");
    AmpCreateRecord create{1, archive.c_str(), kTar, nullptr, nullptr};
    LvxArchiveHandle handle = nullptr;
    ASSERT_EQ(plugIn_->CreateArchive(&create, &handle), 0);
    int calls = 0;
    auto stop = [](void* data, int32_t, int32_t, int32_t, const char*) -> int32_t {
        return ++*static_cast<int*>(data) < 2;
    };
    EXPECT_EQ(AddNames(handle, {"a.txt", "Noise.bin"}, nullptr, stop, &calls), LVX_AMP_CANCELLED);
    Close(handle, LVX_AMP_ERROR);
    EXPECT_TRUE(FolderNames(out_.path()).empty());
    // Formats the plug-in only reads are refused at once.
    create.formatCode = LVX_FORMAT_CODE('R', 'A', 'R', 0);
    EXPECT_EQ(plugIn_->CreateArchive(&create, &handle), LVX_AMP_NOT_IMPLEMENTED);
}

} // namespace

namespace {

TEST_F(ArchiveManager, ArchiveLookupsConsiderEnabledManagersOnly)
{
    struct Case {
        const char* name;
        int archive;
    } cases[] = {{"trip.ZIP", 1}, {"trip.7z", 1}, {"trip.tar.gz", 0}, {"trip.tgz", 1},
                 {"trip.jpg", 0}, {"zip", 0},     {"dir.zip/x", 0},   {"trip.", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(manager_->IsArchiveFile(c.name), c.archive) << c.name;
    EXPECT_EQ(manager_->IsArchiveExtension("Iso"), 1);
    EXPECT_EQ(manager_->IsArchiveExtension(""), 0);
    plugIn_->SetEnabled(false);
    EXPECT_EQ(manager_->IsArchiveExtension("zip"), 0);
    const std::string archive = out_.file("t.zip");
    AmpOpenRecord record{1, archive.c_str(), nullptr, nullptr};
    EXPECT_EQ(manager_->FindArchiveManager(&record), nullptr);
    plugIn_->SetEnabled(true);
    EXPECT_EQ(manager_->FindArchiveManager(&record), plugIn_);
}

} // namespace

namespace {

// The add-parameters block's level reaches the writer: level 0 stores the members as they are.
TEST_F(ArchiveManager, TheLevelOfTheAddParametersIsUsed)
{
    const std::string archive = out_.file("stored.zip");
    AmpCreateRecord create{1, archive.c_str(), kZip, nullptr, nullptr};
    LvxArchiveHandle handle = nullptr;
    ASSERT_EQ(plugIn_->CreateArchive(&create, &handle), 0);
    uint32_t size = 0;
    ASSERT_EQ(plugIn_->GetDefaultAddParams(kZip, &size, nullptr), -5);
    std::vector<char> params(size);
    ASSERT_EQ(plugIn_->GetDefaultAddParams(kZip, &size, params.data()), 0);
    const int32_t level = 0;
    std::memcpy(params.data() + sizeof(AmpAddParamsHead), &level, sizeof level);
    const std::string path = source_.file("Album/b.txt");
    const char* paths[] = {path.c_str(), nullptr};
    const char* names[] = {"b.txt", nullptr};
    AmpAddRequest request{0, paths, names, nullptr, nullptr};
    const AMP_FileInfoS* added = nullptr;
    ASSERT_EQ(plugIn_->AddFiles(handle, params.data(), &request, &added), 0);
    EXPECT_GE(added[0].storedSize, added[0].size);
    Close(handle);
    EXPECT_NE(testsupport::RunToolAnswer({"unzip", "-v", archive}).output.find("Stored"), std::string::npos);
}

} // namespace

// The plug-in manager's lookups and its choice of decoder, over the test plug-ins: IDP_Good
// and IDP_NoStep list "lvxt", "lvx" (format LVXT) and "lvxu" (LVXU); IDP_Other lists "oth"
// (LVXO) and has an encoder of it; IDP_Both has an encoder of LVXT. All read the same bytes.

#include "core/RegKey.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

constexpr DWORD Code(const char (&text)[5])
{
    return static_cast<DWORD>(static_cast<BYTE>(text[0])) | static_cast<DWORD>(static_cast<BYTE>(text[1])) << 8 |
           static_cast<DWORD>(static_cast<BYTE>(text[2])) << 16 | static_cast<DWORD>(static_cast<BYTE>(text[3])) << 24;
}

struct Source {
    std::string name;
    std::string bytes;
    IdpOpenRecord record{};

    Source(const char* path, std::string content) : name(path ? path : ""), bytes(std::move(content))
    {
        record.name = path ? name.c_str() : nullptr;
        record.data = reinterpret_cast<const uint8_t*>(bytes.data());
        record.size = bytes.size();
        record.read = [](void* user, size_t, size_t* available) -> int32_t {
            *available = static_cast<Source*>(user)->bytes.size();
            return 1;
        };
        record.readUserData = this;
    }
};

class DecoderChoice : public ::testing::Test {
protected:
    void SetUp() override
    {
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, "Software\\Qor Systems");
        DeleteRegistryKeyTree(HKEY_LOCAL_MACHINE, "Software\\Qor Systems");
        RegKey key;
        key.Open(HKEY_CURRENT_USER, PlugInManager::kKey);
        key.WriteString("PIFolderV2", folder_.path().c_str());
    }

    PlugInManager& Start(std::initializer_list<const char*> plugIns)
    {
        for (const char* plugIn : plugIns)
            fs::copy_file(std::string(LUMVEX_TEST_PLUGIN_DIR) + "/" + plugIn + ".zpm",
                          folder_.file(std::string(plugIn) + ".zpm"));
        manager_ = std::make_unique<PlugInManager>();
        manager_->SetJournalFolder(journal_.path());
        PlugInHostRecord host;
        host.companyName = "Qor Systems";
        host.productName = "Lumvex";
        EXPECT_TRUE(manager_->Init(host));
        manager_->BeginUnattended();
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        return *manager_;
    }

    ID_PlugIn* Decoder(const char* fileName)
    {
        Table<ID_PlugIn> decoders;
        manager_->GetDecoders(decoders);
        for (std::int32_t i = 0; i < decoders.GetCount(); ++i)
            if (decoders[i]->GetFileName() == fileName)
                return decoders[i];
        return nullptr;
    }

    std::string ChosenFor(const char* name, ID_PlugIn* previous, int restrict, const std::string& bytes = "LVXT data")
    {
        Source source(name, bytes);
        LvxImageHandle image = reinterpret_cast<LvxImageHandle>(1);
        ID_PlugIn* chosen = manager_->OpenWithDecoder(&source.record, previous, &image, restrict);
        if (!chosen) {
            EXPECT_EQ(image, nullptr);
            return "none";
        }
        EXPECT_NE(image, nullptr);
        chosen->CloseImage(image);
        return chosen->GetFileName();
    }

    testsupport::TempDir folder_;
    testsupport::TempDir journal_;
    std::unique_ptr<PlugInManager> manager_;
};

TEST_F(DecoderChoice, ANamedFileGoesToItsPreviousDecoderThenToThoseListingItsExtension)
{
    Start({"IDP_Good", "IDP_Other"});
    ID_PlugIn* good = Decoder("IDP_Good.zpm");
    ID_PlugIn* other = Decoder("IDP_Other.zpm");
    ASSERT_TRUE(good && other);
    struct Case {
        const char* name;
        ID_PlugIn* previous;
        int restrict;
        const char* chosen;
    };
    const Case cases[] = {
        // Before any module is loaded, a source that no listing decoder reads has no fallback.
        {"/p/a.jpg", nullptr, 0, "none"},
        {nullptr, nullptr, 0, "none"},
        {"/p/a.lvxt", nullptr, 1, "IDP_Good.zpm"},
        {"/p/A.LVXT", nullptr, 1, "IDP_Good.zpm"},
        {"/p/a.oth", nullptr, 1, "IDP_Other.zpm"},
        {"/p/a.lvxt", other, 1, "IDP_Other.zpm"},      // the previous decoder comes first
        {"/p/a.jpg", nullptr, 1, "none"},              // a readable file under a wrong extension
        {"/p/album.lvxt/picture", nullptr, 1, "none"}, // the folder's dot is no extension
        {"/p/album.oth/a.lvxt", nullptr, 1, "IDP_Good.zpm"},
        {"/p/a.", nullptr, 1, "none"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ChosenFor(c.name, c.previous, c.restrict), c.chosen) << (c.name ? c.name : "(no name)");
    EXPECT_EQ(ChosenFor("/p/a.lvxt", nullptr, 1, "JPEG data"), "none");
}

TEST_F(DecoderChoice, StillPicturesAreThoseOfAnyDecoderButTheMediaPlugIn)
{
    // The media plug-in is known by its file name.
    fs::copy_file(std::string(LUMVEX_TEST_PLUGIN_DIR) + "/IDP_Other.zpm", folder_.file("ID_Motion.zpm"));
    Start({"IDP_Good"});
    testsupport::TempDir pictures;
    for (const char* name : {"still.lvxt", "film.oth", "text.txt"})
        std::ofstream(pictures.file(name)) << (name[0] == 't' ? "plain text" : "LVXT data");
    EXPECT_TRUE(IsStillImageFile(*manager_, pictures.file("still.lvxt").c_str()));
    EXPECT_FALSE(IsStillImageFile(*manager_, pictures.file("film.oth").c_str()));
    EXPECT_FALSE(IsStillImageFile(*manager_, pictures.file("text.txt").c_str()));
    EXPECT_FALSE(IsStillImageFile(*manager_, pictures.file("missing.lvxt").c_str()));
}

TEST_F(DecoderChoice, ANamelessSourceFallsBackToTheLoadedDecodersOnly)
{
    Start({"IDP_Good", "IDP_Other"});
    ASSERT_EQ(manager_->LoadPlugInByName("IDP_Other.zpm"), 0);
    EXPECT_EQ(ChosenFor(nullptr, nullptr, 0), "IDP_Other.zpm");
    EXPECT_EQ(ChosenFor("/p/a.jpg", nullptr, 0), "IDP_Other.zpm");
    EXPECT_EQ(ChosenFor("/p/a.jpg", nullptr, 1), "none");
    EXPECT_FALSE(Decoder("IDP_Good.zpm")->IsLoaded()) << "the fallback loads no module";
    // Without a handle to keep the source is only probed.
    Source source(nullptr, "LVXT data");
    EXPECT_EQ(manager_->OpenWithDecoder(&source.record, nullptr, nullptr, 0), Decoder("IDP_Other.zpm"));
}

TEST_F(DecoderChoice, ADisabledPreviousDecoderIsPassedOver)
{
    Start({"IDP_Good", "IDP_NoStep", "IDP_Other"});
    ID_PlugIn* good = Decoder("IDP_Good.zpm");
    good->SetEnabled(false);
    EXPECT_EQ(ChosenFor("/p/a.lvxt", good, 1), "IDP_NoStep.zpm");
    EXPECT_EQ(ChosenFor("/p/a.oth", good, 1), "IDP_Other.zpm");
    Decoder("IDP_NoStep.zpm")->SetEnabled(false);
    EXPECT_EQ(ChosenFor("/p/a.lvxt", good, 1), "none");
}

TEST_F(DecoderChoice, LookupsByExtensionAndFormatCode)
{
    Start({"IDP_Good", "IDP_Other"});
    ID_PlugIn* good = Decoder("IDP_Good.zpm");
    int index = 7;
    EXPECT_EQ(manager_->FindDecoderFormatByExtension("LVXU", &index), good);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(manager_->FindDecoderFormatByExtension("jpg", &index), nullptr);
    EXPECT_EQ(index, -1);
    index = 7;
    EXPECT_EQ(manager_->FindDecoderByFormat(Code("LVXO"), &index), Decoder("IDP_Other.zpm"));
    EXPECT_EQ(index, 0);
    index = 7;
    EXPECT_EQ(manager_->FindDecoderByFormat(Code("JPEG"), &index), nullptr);
    EXPECT_EQ(index, 7);

    struct FileCase {
        const char* name;
        int decodable;
        DWORD code;
    };
    const FileCase files[] = {
        {"/a/b.lvxt", 1, Code("LVXT")},
        {"/a/b.LVX", 1, Code("LVXT")},
        {"/a/b.lvxu", 1, Code("LVXU")},
        {"/a/b.oth", 1, Code("LVXO")},
        {"/a/b.jpg", 0, 1},
        {"/a/b", 0, 1},
        {"/a.lvxt/b", 0, 1},
        {"b.lvx", 1, Code("LVXT")},
        {"/a/b.", 0, 1},
    };
    for (const FileCase& c : files) {
        EXPECT_EQ(manager_->IsDecodableFile(c.name), c.decodable) << c.name;
        EXPECT_EQ(manager_->GetFormatCodeForFile(c.name), c.code) << c.name;
    }
    EXPECT_EQ(manager_->GetFormatColor(Code("LVXU")), 0x00445566u);
    EXPECT_EQ(manager_->GetFormatColor(Code("JPEG")), 0xFFFFFFFFu);
    std::string name;
    EXPECT_EQ(manager_->GetDecoderFormatName(&name, Code("LVXU"), 1), 1);
    EXPECT_EQ(name, "Second test picture");
    EXPECT_EQ(manager_->GetDecoderFormatName(&name, Code("LVXU"), 0), 1);
    EXPECT_EQ(name, "LVXU");
    EXPECT_EQ(manager_->GetDecoderFormatName(&name, Code("JPEG"), 0), 0);

    good->SetEnabled(false);
    EXPECT_EQ(manager_->IsDecoderExtension("lvxt"), 0);
    EXPECT_EQ(manager_->GetFormatCodeByExtension("lvxt"), 1u);
    EXPECT_EQ(manager_->IsDecoderExtension("oth"), 1);
}

TEST_F(DecoderChoice, TheOpenFilterListsEveryFormatSortedByShortName)
{
    Start({"IDP_Good", "IDP_Other"});
    std::string filter;
    std::string all = "所有圖檔\0*.oth;*.lvxt;*.lvx;*.lvxu\0"s;
    EXPECT_EQ(manager_->BuildDecoderFilter(nullptr, &filter, 0), static_cast<int>(all.size()));
    EXPECT_EQ(filter, all);
    std::string each = "AAA Other picture (*.oth)\0*.oth\0"
                       "LVXT Test picture IDP_Good (*.lvxt;*.lvx)\0*.lvxt;*.lvx\0"
                       "LVXU Second test picture (*.lvxu)\0*.lvxu\0"s;
    EXPECT_EQ(manager_->BuildDecoderFilter(nullptr, &filter, 1), static_cast<int>(each.size()));
    EXPECT_EQ(filter, each);
}

TEST_F(DecoderChoice, EncoderLookupsAndTheSaveFilter)
{
    Start({"IDP_Both", "IDP_Other"});
    Table<IE_PlugIn> encoders;
    manager_->GetEncoders(encoders);
    ASSERT_EQ(encoders.GetCount(), 2);
    std::string filter;
    EXPECT_EQ(manager_->BuildEncoderFilter(&filter, Code("LVXT")), 1);
    EXPECT_EQ(filter, "AAA - Other picture writer\0*.oth\0LVXT - Test picture writer\0*.lvxt\0\0\0"s);
    EXPECT_EQ(manager_->BuildEncoderFilter(&filter, Code("JPEG")), 0);

    std::string extension;
    EXPECT_EQ(manager_->GetEncoderExtension(Code("LVXO"), &extension), 1);
    EXPECT_EQ(extension, "oth");
    EXPECT_EQ(manager_->GetEncoderExtension(Code("LVXO"), nullptr), 0);
    EXPECT_EQ(manager_->GetEncoderExtension(Code("JPEG"), &extension), 0);

    IE_PlugIn* other = encoders[0]->GetFileName() == "IDP_Other.zpm" ? encoders[0] : encoders[1];
    other->SetEnabled(false);
    int index = -1;
    EXPECT_EQ(manager_->FindEncoderByExtension("oth", &index), other) << "enabled or not";
    EXPECT_EQ(index, 0);
    EXPECT_EQ(manager_->FindEncoderByFormat(Code("LVXO"), &index), nullptr);
    other->SetEnabled(true);
    EXPECT_EQ(manager_->FindEncoderByFormat(Code("LVXO"), &index), other);
    EXPECT_TRUE(other->IsLoaded());
}

} // namespace

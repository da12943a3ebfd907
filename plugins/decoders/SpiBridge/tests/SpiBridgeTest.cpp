// ID_SpiBridge over the Susie plug-in built beside these tests (TestSusie.cpp): which modules it
// takes, the format records it publishes, the order and flags the settings and the dialog keep,
// opening by extension and data, decoding through memory, a private temporary copy or the
// preview, short blocks refused, and a plug-in that stays busy. The module itself is loaded
// through the plug-in manager; its classes are also built in.

#include "plugins/decoders/SpiBridge/SpiDialog.h"
#include "plugins/decoders/SpiBridge/SpiImage.h"
#include "plugins/decoders/SpiBridge/SpiPlugins.h"

#include "platform/settings/Registry.h"
#include "platform/ui/TestLayout.h"
#include "plugins/decoders/testing/DecoderPlugInTest.h"
#include "plugins/decoders/testing/PnmTestSupport.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <future>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <dlfcn.h>
#include <sys/stat.h>

namespace {

using pnmtest::MemoryPicture;
using spi::PluginTable;
using spi::SpiImage;

// A picture of the test plug-in: pixel (x, y) is (x * 40, y * 70, x + y) or grey x * 30 + y.
std::string TestPicture(int width, int height, int bits, int mode = 0)
{
    std::string bytes = "TSUS";
    for (int v : {width & 0xFF, width >> 8, height & 0xFF, height >> 8, bits, mode})
        bytes.push_back(static_cast<char>(v));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            if (bits == 8)
                bytes.push_back(static_cast<char>(x * 30 + y));
            else
                for (int v : {x * 40, y * 70, x + y})
                    bytes.push_back(static_cast<char>(v));
        }
    return bytes;
}

std::uint32_t Get32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// Checks a packed DIB against the test picture of that size (every step-th pixel).
void ExpectPicture(const void* dib, int width, int height, int bits, int step = 1)
{
    ASSERT_NE(dib, nullptr);
    const auto* block = static_cast<const std::uint8_t*>(dib);
    const int w = static_cast<int>(Get32(block + 4));
    const int h = static_cast<int>(Get32(block + 8));
    ASSERT_EQ(w, (width + step - 1) / step);
    ASSERT_EQ(h, (height + step - 1) / step);
    ASSERT_EQ(block[14], bits);
    const std::uint8_t* rows = block + 40 + (bits == 8 ? 1024 : 0);
    const std::size_t stride = (static_cast<std::size_t>(w) * bits + 31) / 32 * 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint8_t* p = rows + stride * static_cast<std::size_t>(h - 1 - y) + x * (bits / 8);
            const int X = x * step, Y = y * step;
            if (bits == 8) {
                ASSERT_EQ(p[0], static_cast<std::uint8_t>(X * 30 + Y)) << x << "," << y;
            } else {
                ASSERT_EQ(p[2], static_cast<std::uint8_t>(X * 40)) << x << "," << y;
                ASSERT_EQ(p[1], static_cast<std::uint8_t>(Y * 70)) << x << "," << y;
                ASSERT_EQ(p[0], static_cast<std::uint8_t>(X + Y)) << x << "," << y;
            }
        }
}

// The widget application the dialog needs, made on first use and deleted when the tests end.
class WidgetsEnvironment : public ::testing::Environment {
public:
    explicit WidgetsEnvironment(QApplication* application) : application_(application) {}
    void TearDown() override
    {
        delete application_;
        application_ = nullptr;
    }

private:
    QApplication* application_;
};

void Widgets()
{
    static QApplication* application = nullptr;
    if (application)
        return;
    static int argc = 1;
    static char name[] = "spi-tests";
    static char* argv[] = {name, nullptr};
    application = new QApplication(argc, argv);
    ::testing::AddGlobalTestEnvironment(new WidgetsEnvironment(application));
}

// A hive whose store file is read-only for everyone while the object lives (as an
// administrator freezes one); the store is opened again on both changes.
class FrozenHive {
public:
    explicit FrozenHive(const char* variable) : path_(std::getenv(variable) ? std::getenv(variable) : "")
    {
        struct stat facts {};
        if (::stat(path_.c_str(), &facts) == 0)
            mode_ = facts.st_mode & 07777;
        EXPECT_EQ(chmod(path_.c_str(), 0444), 0) << path_;
        RegCloseStores();
    }
    ~FrozenHive()
    {
        chmod(path_.c_str(), mode_);
        RegCloseStores();
    }
    FrozenHive(const FrozenHive&) = delete;
    FrozenHive& operator=(const FrozenHive&) = delete;

private:
    std::string path_;
    mode_t mode_ = 0600;
};

class SpiBridge : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegDeleteTree(HKEY_CURRENT_USER, spi::kSettingsKey);
        RegDeleteTree(HKEY_LOCAL_MACHINE, spi::kSettingsKey);
        folder_ = plugIns_.path() + "/";
    }
    void TearDown() override
    {
        spi::SetCallWait(std::chrono::milliseconds(10000));
        {
            spi::Bridge& bridge = spi::TheBridge();
            std::lock_guard<std::mutex> hold(bridge.lock);
            bridge.plugins.clear();
        }
        spi::RebuildFormats();
        RegDeleteTree(HKEY_CURRENT_USER, spi::kSettingsKey);
        RegDeleteTree(HKEY_LOCAL_MACHINE, spi::kSettingsKey);
    }

    // Copies the built forms of the test plug-in into the folder.
    void Install(std::initializer_list<const char*> forms)
    {
        for (const char* form : forms)
            std::filesystem::copy_file(std::string(LUMVEX_SUSIE_DIR) + "/" + form + ".spi", folder_ + form + ".spi");
    }
    std::string PathOf(const char* form) const { return folder_ + form + ".spi"; }

    // A setting as an administrator leaves it for everyone, under the machine's key.
    void Store(const char* form, std::uint16_t position, bool enabled)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, spi::kSettingsKey, KEY_WRITE, &key), ERROR_SUCCESS);
        const DWORD value = (enabled ? 1u << 16 : 0u) | position;
        RegSetValueEx(key, PathOf(form).c_str(), REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof(value));
        RegCloseKey(key);
    }
    // A setting as the bridge keeps it, under the user's key.
    DWORD Stored(const char* form)
    {
        HKEY key = nullptr;
        DWORD value = 0xDEAD, type = 0, size = sizeof(value);
        if (RegOpenKeyEx(HKEY_CURRENT_USER, spi::kSettingsKey, KEY_READ, &key) == ERROR_SUCCESS) {
            RegQueryValueEx(key, PathOf(form).c_str(), &type, reinterpret_cast<BYTE*>(&value), &size);
            RegCloseKey(key);
        }
        return value;
    }

    // The bridge's plug-ins loaded from the folder, as IDP_Init loads them.
    PluginTable Reload()
    {
        EXPECT_TRUE(spi::WritePluginFolder(folder_));
        spi::ReloadPlugins();
        return spi::PluginSnapshot();
    }

    static std::vector<std::string> Titles(const PluginTable& plugins)
    {
        std::vector<std::string> titles;
        for (const auto& plugin : plugins)
            titles.push_back(plugin->Title() + (plugin->enabled ? "" : " (off)"));
        return titles;
    }

    // Opens and decodes through the bridge's classes: the open result, then the decode result.
    std::pair<int32_t, int32_t> Decode(const MemoryPicture& source, IdpDecodeParams params, void** dib,
                                       std::string* temporary = nullptr)
    {
        SpiImage* image = nullptr;
        const int32_t opened = spi::OpenSpiImage(&source.record, spi::PluginSnapshot(), &image);
        if (opened != 0)
            return {opened, 0};
        IdpDecodeOutput output{};
        const int32_t decoded = image->PageDecode(&params, &output);
        *dib = output.dib;
        if (temporary)
            *temporary = image->TemporaryFile();
        delete image;
        return {opened, decoded};
    }

    testsupport::TempDir plugIns_;
    std::string folder_;
};

TEST_F(SpiBridge, OnlyImportPluginsWithTheSusieFunctionsAreLoaded)
{
    Install({"TestSusie", "NoPreview", "Archive"});
    // Not modules at all, or not named ".spi".
    {
        std::ofstream broken(folder_ + "Broken.spi");
        broken << "not a module";
    }
    std::filesystem::copy_file(PathOf("TestSusie"), folder_ + "TestSusie.dll");
    const PluginTable plugins = Reload();
    EXPECT_EQ(Titles(plugins), (std::vector<std::string>{"NoPreview.spi", "TestSusie.spi"}));
    EXPECT_EQ(plugins[0]->position, 0);
    EXPECT_EQ(plugins[1]->position, 1);
    EXPECT_EQ(plugins[0]->getPreview, nullptr);
    EXPECT_NE(plugins[1]->getPreview, nullptr);
    EXPECT_EQ(plugins[1]->extensions, (std::vector<std::string>{"tsu", "tsx", "tsb"}));

    // A folder with the archive plug-in alone loads nothing, and nothing is opened.
    testsupport::TempDir other;
    std::filesystem::copy_file(PathOf("Archive"), other.path() + "/Archive.spi");
    folder_ = other.path();
    EXPECT_TRUE(Reload().empty());
    EXPECT_EQ(spi::PluginFolder(), other.path() + "/");
    MemoryPicture source("a.tsu", TestPicture(4, 4, 24));
    SpiImage* image = nullptr;
    EXPECT_EQ(spi::OpenSpiImage(&source.record, spi::PluginSnapshot(), &image), -6);
    EXPECT_EQ(image, nullptr);
}

TEST_F(SpiBridge, EachFilterOfAnEnabledPluginIsOneFormatRecord)
{
    Install({"TestSusie", "NoPreview"});
    Reload();
    std::uint32_t count = 0;
    const IDP_FormatInfoS* records = nullptr;
    {
        spi::Bridge& bridge = spi::TheBridge();
        count = bridge.formats.Count();
        records = bridge.formats.Data();
    }
    ASSERT_EQ(count, 3u);
    struct Want {
        const char* code;
        const char* name;
        const char* extension;
        std::string list;
    };
    const Want wants[] = {{"\0tnp", "Pictures without previews", "tnp", std::string("tnp\0\0", 5)},
                          {"\0tsu", "Test pictures", "tsu", std::string("tsu\0tsx\0\0", 9)},
                          {"\0tsb", "Test banks", "tsb", std::string("tsb\0\0", 5)}};
    for (std::uint32_t i = 0; i < count; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(std::memcmp(&records[i].formatCode, wants[i].code, 4), 0);
        EXPECT_STREQ(records[i].longName, wants[i].name);
        EXPECT_STREQ(records[i].shortName, wants[i].extension);
        EXPECT_STREQ(records[i].defaultExtension, wants[i].extension);
        EXPECT_EQ(std::string(records[i].extensions, wants[i].list.size()), wants[i].list);
        EXPECT_EQ(records[i].colour, 0xA0A0FFu);
        EXPECT_EQ(records[i].formatNumber, 0u);
    }
}

TEST_F(SpiBridge, TheSettingsOrderThePluginsAndNewOnesComeLast)
{
    Install({"TestSusie", "NoPreview"});
    Store("TestSusie", 0, true);
    Store("NoPreview", 1, false);
    PluginTable plugins = Reload();
    EXPECT_EQ(Titles(plugins), (std::vector<std::string>{"TestSusie.spi", "NoPreview.spi (off)"}));
    EXPECT_EQ(spi::TheBridge().formats.Count(), 2u);
    // Only NoPreview known, far down the list: TestSusie is new and comes after it.
    RegDeleteTree(HKEY_LOCAL_MACHINE, spi::kSettingsKey);
    Store("NoPreview", 7, true);
    plugins = Reload();
    EXPECT_EQ(Titles(plugins), (std::vector<std::string>{"NoPreview.spi", "TestSusie.spi"}));
    EXPECT_EQ(plugins[1]->position, 1);
    spi::WritePluginSettings(plugins);
    EXPECT_EQ(Stored("NoPreview"), 0x10000u);
    EXPECT_EQ(Stored("TestSusie"), 0x10001u);
}

TEST_F(SpiBridge, OrderAndCheckBoxesSurviveTheDialogAndCancelKeepsThem)
{
    Widgets();
    Install({"TestSusie", "NoPreview"});
    Reload();
    {
        spi::SpiDialog dialog;
        QTreeWidget* list = dialog.List();
        ASSERT_EQ(list->topLevelItemCount(), 2);
        EXPECT_EQ(list->topLevelItem(0)->text(0), "NoPreview.spi");
        EXPECT_EQ(list->topLevelItem(1)->text(1), "Test pictures");
        EXPECT_EQ(list->topLevelItem(1)->text(2), "tsu tsx tsb");
        EXPECT_FALSE(dialog.UpButton()->isEnabled());
        EXPECT_TRUE(dialog.DownButton()->isEnabled());
        // Move NoPreview down, then uncheck it.
        dialog.DownButton()->click();
        EXPECT_EQ(list->topLevelItem(1)->text(0), "NoPreview.spi");
        EXPECT_TRUE(dialog.UpButton()->isEnabled());
        EXPECT_FALSE(dialog.DownButton()->isEnabled());
        list->topLevelItem(1)->setCheckState(0, Qt::Unchecked);
        dialog.reject();
    }
    EXPECT_EQ(Titles(spi::PluginSnapshot()), (std::vector<std::string>{"TestSusie.spi", "NoPreview.spi (off)"}));
    EXPECT_EQ(spi::TheBridge().formats.Count(), 2u);
    spi::WritePluginSettings(spi::PluginSnapshot());
    EXPECT_EQ(Stored("TestSusie"), 0x10000u);
    EXPECT_EQ(Stored("NoPreview"), 1u);
    // Loaded again, the plug-ins keep that order and flag.
    EXPECT_EQ(Titles(Reload()), (std::vector<std::string>{"TestSusie.spi", "NoPreview.spi (off)"}));
    // Another folder chosen in the dialog is kept and its plug-ins listed.
    testsupport::TempDir other;
    std::filesystem::copy_file(PathOf("NoPreview"), other.path() + "/NoPreview.spi");
    spi::SpiDialog dialog;
    dialog.ChangeFolder(QString::fromStdString(other.path()));
    ASSERT_EQ(dialog.List()->topLevelItemCount(), 1);
    EXPECT_EQ(dialog.List()->topLevelItem(0)->checkState(0), Qt::Checked);
    EXPECT_EQ(spi::PluginFolder(), other.path() + "/");
    dialog.accept();
    EXPECT_EQ(spi::TheBridge().formats.Count(), 1u);
}

// The machine's settings are read-only for a user: the dialog's changes go under the user's
// key and win over the machine's; when the user's store takes no writes either, a message box
// says that they are not kept.
TEST_F(SpiBridge, TheDialogsChangesAreKeptForTheUserOrTheUserIsTold)
{
    Widgets();
    Install({"TestSusie", "NoPreview"});
    Store("NoPreview", 0, false);
    Store("TestSusie", 1, true);
    FrozenHive machine("LUMVEX_MACHINE_SETTINGS");
    EXPECT_EQ(Titles(Reload()), (std::vector<std::string>{"NoPreview.spi (off)", "TestSusie.spi"}))
        << "read from the machine's key";
    {
        spi::SpiDialog dialog;
        dialog.List()->topLevelItem(0)->setCheckState(0, Qt::Checked);
        dialog.accept();
    }
    EXPECT_TRUE(spi::KeepPluginSettings(nullptr));
    EXPECT_EQ(Stored("NoPreview"), 0x10000u);
    EXPECT_EQ(Titles(Reload()), (std::vector<std::string>{"NoPreview.spi", "TestSusie.spi"}));

    FrozenHive user("LUMVEX_USER_SETTINGS");
    std::vector<QString> told;
    const auto answer = [&told] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            told.push_back(box->text());
            box->done(QMessageBox::Ok);
        }
    };
    QTimer::singleShot(0, answer);
    EXPECT_FALSE(spi::KeepPluginSettings(nullptr));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_TRUE(told[0].contains(QStringLiteral("无法保存"))) << told[0].toStdString();

    testsupport::TempDir other;
    spi::SpiDialog dialog;
    QTimer::singleShot(0, answer);
    dialog.ChangeFolder(QString::fromStdString(other.path()));
    EXPECT_EQ(told.size(), 2u) << "a folder that cannot be kept is refused";
    EXPECT_EQ(spi::PluginFolder(), folder_);
    EXPECT_EQ(dialog.List()->topLevelItemCount(), 2);
}

TEST_F(SpiBridge, APictureIsOfferedByItsExtensionOrToEveryPluginWithoutAName)
{
    Install({"TestSusie", "NoPreview"});
    Reload();
    struct Case {
        const char* name;
        bool named;
        std::string bytes;
        int32_t result;
        const char* plugin;
    };
    const std::string picture = TestPicture(4, 3, 24);
    const Case cases[] = {
        {"/p/a.tsu", true, picture, 0, "TestSusie.spi"},    {"/p/a.TSX", true, picture, 0, "TestSusie.spi"},
        {"/p/a.tnp", true, picture, 0, "NoPreview.spi"},    {"/p.tsu/a", true, picture, -6, nullptr},
        {"/p/a.png", true, picture, -6, nullptr},           {"", false, picture, 0, "NoPreview.spi"},
        {"/p/a.tsu", true, "TSUX and more", -6, nullptr},   {"/p/a.tsu", true, "", -6, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryPicture source(c.named ? c.name : "", c.bytes);
        SpiImage* image = nullptr;
        EXPECT_EQ(spi::OpenSpiImage(&source.record, spi::PluginSnapshot(), &image), c.result);
        if (c.plugin) {
            ASSERT_NE(image, nullptr);
            EXPECT_EQ(image->Plugin().Title(), c.plugin);
        }
        delete image;
    }
    SpiImage* image = nullptr;
    EXPECT_EQ(spi::OpenSpiImage(nullptr, spi::PluginSnapshot(), &image), -3);
}

TEST_F(SpiBridge, PicturesDecodeIntoOnePackedDib)
{
    Install({"TestSusie"});
    Reload();
    for (int bits : {24, 8}) {
        SCOPED_TRACE(bits);
        MemoryPicture source("/p/a.tsu", TestPicture(7, 5, bits));
        SpiImage* image = nullptr;
        ASSERT_EQ(spi::OpenSpiImage(&source.record, spi::PluginSnapshot(), &image), 0);
        IdpImageInfo info{};
        ASSERT_EQ(image->GetImageInfo(&info), 0);
        EXPECT_EQ(std::memcmp(&info.formatCode, "\0tsu", 4), 0);
        EXPECT_EQ(info.width, 7);
        EXPECT_EQ(info.height, 5);
        EXPECT_EQ(info.bitsPerChannel, 8);
        EXPECT_EQ(info.channels, bits == 8 ? 1 : 3);
        EXPECT_EQ(info.pageCount, 1);
        IdpPageInfo page{};
        ASSERT_EQ(image->GetPageInfo(0, &page), 0);
        EXPECT_EQ(page.flags, bits == 8 ? 4u : 1u);
        IdpDecodeParams params{};
        IdpDecodeOutput output{};
        for (const int32_t outside : {-1, 1, 2}) {
            EXPECT_EQ(image->GetPageInfo(outside, &page), -9) << outside;
            params.page = outside;
            EXPECT_EQ(image->PageDecode(&params, &output), -9) << outside;
            EXPECT_EQ(output.dib, nullptr);
        }
        params.page = 0;
        ASSERT_EQ(image->PageDecode(&params, &output), 0);
        ExpectPicture(output.dib, 7, 5, bits);
        std::free(output.dib);
        EXPECT_EQ(image->TemporaryFile(), "");
        delete image;
    }
}

TEST_F(SpiBridge, ThumbnailsComeFromThePreviewWhenItIsLargeEnough)
{
    Install({"TestSusie", "NoPreview"});
    Reload();
    struct Case {
        const char* name;
        int showWidth, showHeight;
        int step;
    };
    // The preview is half the size: 5 x 4 of 10 x 8. A host that names no size wants the picture.
    const Case cases[] = {{"a.tsu", 4, 3, 2}, {"a.tsu", 5, 4, 2}, {"a.tsu", 6, 3, 1},
                          {"a.tsu", 10, 4, 1}, {"a.tsu", 0, 0, 1}, {"a.tnp", 4, 3, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + std::to_string(c.showWidth) + "x" + std::to_string(c.showHeight));
        MemoryPicture source(c.name, TestPicture(10, 8, 24));
        IdpDecodeParams params{};
        params.showWidth = c.showWidth;
        params.showHeight = c.showHeight;
        void* dib = nullptr;
        ASSERT_EQ(Decode(source, params, &dib), std::make_pair(0, 0));
        ExpectPicture(dib, 10, 8, 24, c.step);
        std::free(dib);
    }
}

TEST_F(SpiBridge, DataThePluginReadsOnlyFromAFileGoesThroughAPrivateCopy)
{
    Install({"TestSusie"});
    Reload();
    MemoryPicture source("/p/picture.tsu", TestPicture(6, 4, 24, 1));
    SpiImage* image = nullptr;
    ASSERT_EQ(spi::OpenSpiImage(&source.record, spi::PluginSnapshot(), &image), 0);
    IdpImageInfo info{};
    ASSERT_EQ(image->GetImageInfo(&info), 0);
    EXPECT_EQ(info.width, 6);
    const std::string copy = image->TemporaryFile();
    ASSERT_NE(copy, "");
    // IDSZ… in a folder IDSZ… of the temporary folder that only this user may enter; the copy
    // keeps the picture's extension.
    const std::filesystem::path path(copy);
    EXPECT_EQ(path.extension(), ".tsu");
    EXPECT_EQ(path.filename().string().rfind("IDSZ", 0), 0u);
    EXPECT_EQ(path.parent_path().filename().string().rfind("IDSZ", 0), 0u);
    EXPECT_EQ(path.parent_path().parent_path(), std::filesystem::path(std::getenv("TMPDIR")));
    struct stat facts {};
    ASSERT_EQ(stat(path.parent_path().c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 0777, 0700u);
    // The plug-in was given that copy, which holds the data.
    void* module = dlopen(PathOf("TestSusie").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr);
    auto lastFile = reinterpret_cast<const char* (*)()>(dlsym(module, "TestSusieLastFile"));
    ASSERT_NE(lastFile, nullptr);
    EXPECT_EQ(std::string(lastFile()), copy);
    dlclose(module);
    IdpDecodeParams params{};
    IdpDecodeOutput output{};
    ASSERT_EQ(image->PageDecode(&params, &output), 0);
    ExpectPicture(output.dib, 6, 4, 24);
    std::free(output.dib);
    EXPECT_EQ(image->TemporaryFile(), copy) << "one copy per handle";
    delete image;
    EXPECT_FALSE(std::filesystem::exists(path.parent_path()));
}

TEST_F(SpiBridge, BlocksShorterThanTheirHeaderSaysAndCompressedBitmapsAreRefused)
{
    Install({"TestSusie"});
    Reload();
    // Mode 2: the bits block lacks a row; 3: a compressed bitmap; 4: the colour table runs past
    // the header block.
    for (int mode : {2, 3, 4}) {
        SCOPED_TRACE(mode);
        MemoryPicture source("a.tsu", TestPicture(9, 6, mode == 4 ? 8 : 24, mode));
        void* dib = reinterpret_cast<void*>(1);
        EXPECT_EQ(Decode(source, IdpDecodeParams{}, &dib), std::make_pair(0, -1));
        EXPECT_EQ(dib, nullptr);
    }
}

TEST_F(SpiBridge, TheHostsProgressCanStopThePlugin)
{
    Install({"TestSusie"});
    Reload();
    struct Seen {
        int calls = 0;
        int total = 0;
    } seen;
    IdpDecodeParams params{};
    params.progressUserData = &seen;
    params.progress = [](void* user, int32_t done, int32_t total) -> int32_t {
        auto* s = static_cast<Seen*>(user);
        ++s->calls;
        s->total = total;
        return done < 2 ? 1 : 0;
    };
    MemoryPicture source("a.tsu", TestPicture(5, 6, 24));
    void* dib = nullptr;
    // Stopped is cancelled: the plug-in is not asked again through a copy of the file.
    EXPECT_EQ(Decode(source, params, &dib), std::make_pair(0, -11));
    EXPECT_EQ(dib, nullptr);
    EXPECT_EQ(seen.total, 6);
    EXPECT_EQ(seen.calls, 3);
    // A host that lets it run gets every row reported.
    params.progress = [](void* user, int32_t, int32_t) -> int32_t { return ++static_cast<Seen*>(user)->calls > 0; };
    seen = {};
    EXPECT_EQ(Decode(source, params, &dib), std::make_pair(0, 0));
    EXPECT_EQ(seen.calls, 6);
    std::free(dib);
}

TEST_F(SpiBridge, APluginThatStaysBusyAnswersMinus2AfterTheWait)
{
    Install({"TestSusie"});
    const PluginTable plugins = Reload();
    spi::SetCallWait(std::chrono::milliseconds(50));
    MemoryPicture source("a.tsu", TestPicture(4, 4, 24));
    SpiImage* image = nullptr;
    ASSERT_EQ(spi::OpenSpiImage(&source.record, plugins, &image), 0);
    std::timed_mutex& lock = plugins[0]->lock;
    std::promise<void> holding;
    std::promise<void> release;
    std::thread stuck([&] {
        lock.lock();
        holding.set_value();
        release.get_future().wait();
        lock.unlock();
    });
    holding.get_future().wait();
    SpiImage* second = nullptr;
    EXPECT_EQ(spi::OpenSpiImage(&source.record, plugins, &second), -2);
    IdpImageInfo info{};
    EXPECT_EQ(image->GetImageInfo(&info), -2);
    IdpDecodeParams params{};
    IdpDecodeOutput output{};
    EXPECT_EQ(image->PageDecode(&params, &output), -2);
    release.set_value();
    stuck.join();
    EXPECT_EQ(image->GetImageInfo(&info), 0);
    delete image;
}

// ---- The module through the plug-in manager ---------------------------------------------

TEST_F(SpiBridge, TheModulePublishesThePluginsFormatsAndDecodesThroughThem)
{
    Install({"TestSusie", "NoPreview", "Archive"});
    testsupport::TempDir modules, journal;
    auto manager = plugintest::StartPlugInManager(modules.path(), journal.path(), {LUMVEX_DECODER_MODULE});
    ASSERT_NE(manager, nullptr);
    ASSERT_TRUE(spi::WritePluginFolder(folder_));
    Store("TestSusie", 0, true);
    ASSERT_EQ(manager->ScanFolders(LVX_FAMILY_DECODER), 1);
    Table<ID_PlugIn> decoders;
    manager->GetDecoders(decoders);
    ASSERT_EQ(decoders.GetCount(), 1);
    ID_PlugIn* decoder = decoders[0];
    ASSERT_NE(decoder->GetInfo(), nullptr);
    EXPECT_STREQ(decoder->GetInfo()->description, "Susie 图档插件抽象层");
    int count = 0;
    const IDP_FormatInfoS* formats = decoder->GetFormats(&count);
    ASSERT_EQ(count, 3);
    EXPECT_EQ(std::memcmp(&formats[0].formatCode, "\0tsu", 4), 0);
    EXPECT_EQ(std::memcmp(&formats[2].formatCode, "\0tnp", 4), 0);
    MemoryPicture source("/p/b.tsb", TestPicture(3, 2, 24));
    LvxImageHandle image = nullptr;
    ASSERT_EQ(manager->OpenWithDecoder(&source.record, nullptr, &image, 1), decoder);
    IdpDecodeParams params{};
    IdpDecodeOutput output{};
    ASSERT_EQ(decoder->PageDecode(image, &params, &output), 0);
    ExpectPicture(output.dib, 3, 2, 24);
    std::free(output.dib);
    EXPECT_EQ(decoder->CloseImage(image), 0);
    EXPECT_EQ(decoder->CloseImage(nullptr), -2);
    MemoryPicture none("/p/b", TestPicture(3, 2, 24));
    image = reinterpret_cast<LvxImageHandle>(1);
    EXPECT_EQ(decoder->OpenImage(&none.record, &image), -6);
}

// A picture of a Susie plug-in in the bridge's own folder (no folder set), opened as the
// programs open pictures: the bridge decodes at once, so the loaded image does too.
// The settings dialog over two plug-ins keeps its controls whole and apart at every text
// scale. A suite of its own: it runs in a process whose application is the test harness's.
class SpiBridgeLayout : public SpiBridge {};

TEST_F(SpiBridgeLayout, TheDialogFitsAtEveryTextScale)
{
    uitest::TestApplication();
    Install({"TestSusie", "NoPreview"});
    Reload();
    uitest::CodeBuiltLayoutCheck check("ID_SpiBridge");
    check.Expect("settings", [] { return std::make_unique<spi::SpiDialog>(); });
}

class SpiBridgeLoadedImage : public decodertest::DecoderPlugInTest {
protected:
    SpiBridgeLoadedImage() : DecoderPlugInTest(LUMVEX_DECODER_MODULE) {}
    void SetUp() override
    {
        std::filesystem::copy_file(std::string(LUMVEX_SUSIE_DIR) + "/TestSusie.spi", plugIns_.path() + "/TestSusie.spi");
        DecoderPlugInTest::SetUp();
    }
};

TEST_F(SpiBridgeLoadedImage, PicturesOpenAsTheProgramsOpenThem)
{
    for (int bits : {24, 8}) {
        SCOPED_TRACE(bits);
        const std::string path = work_.file("picture" + std::to_string(bits) + ".tsu");
        {
            std::ofstream file(path, std::ios::binary);
            file << TestPicture(13, 7, bits);
        }
        MemoryPicture picture(path, TestPicture(13, 7, bits));
        LvxImageHandle image = Open(picture);
        ASSERT_NE(image, nullptr);
        IdpDecodeParams params{};
        IdpDecodeOutput output{};
        ASSERT_EQ(decoder_->PageDecode(image, &params, &output), 0);
        const pnmtest::Page page = pnmtest::PageFromDib(output.dib, 0);
        std::free(output.dib);
        EXPECT_EQ(decoder_->CloseImage(image), 0);
        ExpectLoadedImage(path, page);
    }
}

} // namespace

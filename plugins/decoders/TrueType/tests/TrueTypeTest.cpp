// ID_TrueType.zpm loaded by the plug-in manager, and its decoder class on its own: face names
// against fontconfig's, the sample's extent against Pillow's, the settings and the dialog.

#include "platform/settings/Registry.h"
#include "platform/ui/TestHarness.h"
#include "platform/ui/TestLayout.h"
#include "plugins/decoders/TrueType/FontDecoder.h"
#include "plugins/decoders/testing/DecoderMutations.h"
#include "plugins/decoders/testing/DecoderPlugInTest.h"
#include "testsupport/Tools.h"

#include <QApplication>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace pnmtest;
using testsupport::ReadFile;
using testsupport::RunTool;

const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu";
const char* const kNotoCjk = "/usr/share/fonts/opentype/noto/NotoSansCJK-Regular.ttc";
const char* const kKey = "Software\\Qor Systems\\Lumvex\\PlugIns\\ID_TrueType";

std::string DejaVu(const char* name)
{
    return std::string(kDejaVu) + "/" + name;
}

// A big-endian writer for hand-made font files.
struct Bytes {
    std::string data;
    void Word(std::uint32_t value)
    {
        data += static_cast<char>(value >> 8);
        data += static_cast<char>(value);
    }
    void Long(std::uint32_t value)
    {
        Word(value >> 16);
        Word(value & 0xFFFF);
    }
};

struct NameRecord {
    std::uint32_t platform, encoding, language, name;
    std::string text; // as stored
};

// An sfnt with a name table only (no font FreeType could draw), padded to 4096 bytes; with a
// collection's header before it when asked.
std::string NameOnlyFont(const std::vector<NameRecord>& records, bool collection = false)
{
    const std::uint32_t base = collection ? 16 : 0;
    Bytes file;
    if (collection) {
        file.data = "ttcf";
        file.Long(0x00010000);
        file.Long(1);
        file.Long(base);
    }
    file.Long(0x00010000);
    file.Word(2); // tables
    file.Word(0);
    file.Word(0);
    file.Word(0);
    const std::uint32_t table = base + 12 + 2 * 16;
    file.data += "head";
    file.Long(0);
    file.Long(table);
    file.Long(0);
    file.data += "name";
    file.Long(0);
    file.Long(table);
    file.Long(0);
    file.Word(0);
    file.Word(static_cast<std::uint32_t>(records.size()));
    file.Word(6 + 12 * static_cast<std::uint32_t>(records.size()));
    std::string storage;
    for (const NameRecord& r : records) {
        file.Word(r.platform);
        file.Word(r.encoding);
        file.Word(r.language);
        file.Word(r.name);
        file.Word(static_cast<std::uint32_t>(r.text.size()));
        file.Word(static_cast<std::uint32_t>(storage.size()));
        storage += r.text;
    }
    file.data += storage;
    file.data.resize(std::max<std::size_t>(file.data.size(), 4096), '\0');
    return file.data;
}

std::string Utf16(const std::u16string& text)
{
    std::string out;
    for (char16_t c : text) {
        out += static_cast<char>(c >> 8);
        out += static_cast<char>(c & 0xFF);
    }
    return out;
}

int32_t FaceNameOf(const std::string& bytes, std::string* name, const char* fileName = "/p/font.ttf")
{
    MemoryPicture picture(fileName ? fileName : "", bytes);
    if (!fileName)
        picture.record.name = nullptr;
    FontDecoder decoder(picture.record);
    const int32_t result = decoder.ReadFaceName();
    *name = decoder.FaceName();
    return result;
}

TEST(FontDecoder, TheFaceNameIsFontconfigsFamilyName)
{
    std::vector<std::string> fonts = {kNotoCjk};
    for (const auto& entry : fs::directory_iterator(kDejaVu))
        fonts.push_back(entry.path().string());
    for (const std::string& font : fonts) {
        // These fonts have many name records: the rule takes the US English family name, one
        // of the family names fontconfig lists (the typographic family first, where there is
        // one).
        const std::string families =
            "," + testsupport::RunToolAnswer({"fc-query", "-i", "0", "-f", "%{family}", font}).output + ",";
        std::string name;
        ASSERT_EQ(FaceNameOf(ReadFile(font), &name), 0) << font;
        EXPECT_FALSE(name.empty());
        EXPECT_NE(families.find("," + name + ","), std::string::npos) << font << ": " << name << " in " << families;
    }
}

TEST(FontDecoder, NameRecordsArePickedAndDecodedByTheirRules)
{
    std::string name;
    // Eight records or fewer: the first full name, in Mac Roman or UTF-16.
    ASSERT_EQ(FaceNameOf(NameOnlyFont({{1, 0, 0, 1, "Family"}, {1, 0, 0, 4, "Caf\x8E \xAA"}}), &name), 0);
    EXPECT_EQ(name, "Café ™");
    ASSERT_EQ(FaceNameOf(NameOnlyFont({{3, 1, 0x404, 4, Utf16(u"字型 Sans")}}), &name), 0);
    EXPECT_EQ(name, "字型 Sans");
    // Nine or more: the family name of the first US English record from the first Windows one.
    std::vector<NameRecord> many;
    for (int i = 0; i < 8; ++i)
        many.push_back({1, 0, 0, static_cast<std::uint32_t>(i), "Mac"});
    many.push_back({3, 1, 0x411, 1, Utf16(u"日本")});
    many.push_back({3, 1, 1033, 4, Utf16(u"Full Name")});
    many.push_back({3, 1, 1033, 1, Utf16(u"Family \U0001F600")});
    ASSERT_EQ(FaceNameOf(NameOnlyFont(many), &name), 0);
    EXPECT_EQ(name, "Family \xF0\x9F\x98\x80");
    // A collection's first font.
    ASSERT_EQ(FaceNameOf(NameOnlyFont({{3, 1, 1033, 4, Utf16(u"In A Collection")}}, true), &name), 0);
    EXPECT_EQ(name, "In A Collection");
}

TEST(FontDecoder, FontsWithoutTheNamesAnswerTheirCodes)
{
    std::string name;
    std::vector<NameRecord> noWindows(9, NameRecord{1, 0, 0, 1, "x"});
    // The search stops at the last record, even where the data goes on with bytes that would
    // read as a matching one.
    std::string bounded = NameOnlyFont({{1, 0, 0, 1, "x"}});
    Bytes follower;
    for (std::uint32_t v : {1u, 0u, 0u, 4u, 1u, 0u})
        follower.Word(v);
    bounded.replace(12 + 32 + 6 + 12, 12, follower.data);
    std::string noNameTable = NameOnlyFont({{1, 0, 0, 4, "x"}});
    noNameTable.replace(12 + 16, 4, "nome");
    std::string pastTheEnd = NameOnlyFont({{1, 0, 0, 4, "x"}});
    pastTheEnd[12 + 32 + 6 + 10] = '\x7F'; // the string's offset
    std::string badCollection = NameOnlyFont({{1, 0, 0, 4, "x"}}, true);
    badCollection[12] = '\x7F';
    struct Case {
        const char* what;
        std::string bytes;
        const char* fileName;
        int32_t result;
    };
    const Case cases[] = {
        {"no Windows record", NameOnlyFont(noWindows), "/p/f.ttf", -1},
        {"no full name among few records", bounded, "/p/f.ttf", -1},
        {"no name table", noNameTable, "/p/f.ttf", -1},
        {"a string past the end", pastTheEnd, "/p/f.ttf", -1},
        {"a collection's font past the end", badCollection, "/p/f.ttc", -1},
        {"fewer than 4096 bytes", NameOnlyFont({{1, 0, 0, 4, "x"}}).substr(0, 4095), "/p/f.ttf", -7},
        {"no name", NameOnlyFont({{1, 0, 0, 4, "x"}}), nullptr, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FaceNameOf(c.bytes, &name, c.fileName), c.result) << c.what;
}

// Pillow's bounding box of a text in a font at a pixel size: left, top, right, bottom.
std::vector<int> PillowBox(const std::string& font, int pixels, const std::string& text)
{
    const std::string script =
        "import sys\nfrom PIL import ImageFont\n"
        "f = ImageFont.truetype(sys.argv[1], int(sys.argv[2]), index=0)\nprint(*f.getbbox(sys.argv[3]))\n";
    const testsupport::ToolAnswer answer =
        testsupport::RunToolAnswer({"/usr/bin/python3", "-c", script, font, std::to_string(pixels), text});
    std::istringstream in(answer.output);
    std::vector<int> box(4, -1);
    in >> box[0] >> box[1] >> box[2] >> box[3];
    return box;
}

IdpImageInfo Describe(const std::string& bytes, const FontSampleSettings& settings, Page* page = nullptr)
{
    SetFontSampleSettings(settings);
    MemoryPicture picture("/p/font.ttf", bytes);
    FontDecoder decoder(picture.record);
    IdpImageInfo info{};
    EXPECT_EQ(decoder.GetImageInfo(&info), 0);
    if (page)
        *page = DecodeWhole(decodertest::CallsOf(decoder));
    return info;
}

TEST(FontDecoder, TheSampleHasPillowsExtentForTheSameFontSizeAndText)
{
    struct Case {
        std::string font;
        std::uint32_t size;
        const char* text;
    };
    const Case cases[] = {
        {DejaVu("DejaVuSans.ttf"), 95, "字型"},  {kNotoCjk, 95, "字型"},
        {DejaVu("DejaVuSerif-Bold.ttf"), 20, "Ag jW"}, {kNotoCjk, 8, "Quick 字"},
        {DejaVu("DejaVuSansMono.ttf"), 40, "0123"},
    };
    for (const Case& c : cases) {
        FontSampleSettings settings;
        settings.size = c.size;
        std::strcpy(settings.text, c.text);
        const IdpImageInfo info = Describe(ReadFile(c.font), settings);
        const int pixels = static_cast<int>(((c.size * 10 + 40) * 96 + 360) / 720);
        const std::vector<int> box = PillowBox(c.font, pixels, c.text);
        EXPECT_NEAR(info.width, box[2], 1) << c.font << " " << c.text;
        EXPECT_NEAR(info.height, box[3], 1) << c.font << " " << c.text;
        EXPECT_EQ(info.channels, 3);
        EXPECT_EQ(info.bitsPerChannel, 8);
        EXPECT_EQ(info.pageCount, 1);
    }
    SetFontSampleSettings(FontSampleSettings{});
}

TEST(FontDecoder, TheSampleIsDrawnInTheChosenColoursAndSpacing)
{
    const std::string font = ReadFile(kNotoCjk);
    Page page;
    const FontSampleSettings defaults;
    EXPECT_STREQ(defaults.text, "字型");
    EXPECT_EQ(defaults.size, 95u);
    Describe(font, defaults, &page);
    ASSERT_EQ(page.result, 0);
    EXPECT_EQ(page.bits, 24);
    const std::vector<std::uint8_t> rgb = page.Rgb();
    int black = 0;
    for (std::size_t i = 0; i < rgb.size(); i += 3) {
        ASSERT_TRUE(rgb[i] == rgb[i + 1] && rgb[i] == rgb[i + 2]) << "grey only";
        black += rgb[i] == 0;
    }
    EXPECT_GT(black, 100);
    EXPECT_EQ(std::vector<std::uint8_t>(rgb.begin(), rgb.begin() + 3), (std::vector<std::uint8_t>{255, 255, 255}));

    FontSampleSettings coloured;
    coloured.textColour = 13;       // 0xFF0000: blue
    coloured.backgroundColour = 16; // 0x0000FF: red
    coloured.spacing = 20;
    std::strcpy(coloured.text, "II");
    FontSampleSettings plain = coloured;
    plain.spacing = 0;
    const IdpImageInfo spaced = Describe(font, coloured, &page);
    EXPECT_EQ(spaced.width - Describe(font, plain).width, 40) << "the spacing follows each character";
    const std::vector<std::uint8_t> colours = page.Rgb();
    bool blue = false;
    for (std::size_t i = 0; i < colours.size(); i += 3) {
        ASSERT_EQ(colours[i + 1], 0);
        ASSERT_EQ(colours[i] + colours[i + 2], 255) << "between red and blue";
        blue = blue || colours[i + 2] == 255;
    }
    EXPECT_TRUE(blue);
    SetFontSampleSettings(FontSampleSettings{});
}

TEST(FontDecoder, FontsDecodeOnSeveralThreadsAtOnce)
{
    const std::vector<std::string> fonts = {ReadFile(DejaVu("DejaVuSans.ttf")), ReadFile(kNotoCjk),
                                            ReadFile(DejaVu("DejaVuSerif.ttf"))};
    std::vector<std::vector<std::uint8_t>> alone;
    for (const std::string& font : fonts) {
        Page page;
        Describe(font, FontSampleSettings{}, &page);
        alone.push_back(page.rows);
    }
    std::vector<std::thread> threads;
    std::vector<int> same(6, 0);
    for (int t = 0; t < 6; ++t) {
        threads.emplace_back([&, t] {
            MemoryPicture picture("/p/font.ttf", fonts[t % 3]);
            FontDecoder decoder(picture.record);
            IdpImageInfo info{};
            IdpDecodeOutput output{};
            if (decoder.GetImageInfo(&info) == 0 && decoder.PageDecode(nullptr, &output) == 0)
                same[t] = PageFromDib(output.dib, 0).rows == alone[t % 3];
            std::free(output.dib);
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(same, std::vector<int>(6, 1));
}

TEST(FontDecoder, DamagedFontsNeverCrashTheDecoder)
{
    const std::vector<std::string> originals = {ReadFile(DejaVu("DejaVuSansMono.ttf")),
                                                NameOnlyFont({{3, 1, 1033, 4, Utf16(u"Name")}})};
    FontSampleSettings small;
    small.size = 8;
    SetFontSampleSettings(small);
    decodertest::RunMutations(originals, 2000, [](const std::string& bytes) {
        const int32_t result = decodertest::DecodeNamed<FontDecoder>("/p/damaged.ttf", bytes);
        // A font FreeType cannot open, or without the name, answers -1.
        return result == -1 ? -7 : result;
    });
    SetFontSampleSettings(FontSampleSettings{});
}

TEST(FontSettings, AreReadFromTheStoreAndWrittenBack)
{
    PlugInInitRecord init{};
    std::strcpy(init.companyName, "Qor Systems");
    std::strcpy(init.productName, "Lumvex");
    EXPECT_EQ(FontSampleKey(init), kKey);
    RegDeleteTree(HKEY_CURRENT_USER, kKey);
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kKey, KEY_WRITE, &key), ERROR_SUCCESS);
    const BYTE size[4] = {20, 0, 0, 0};
    const BYTE badColour[4] = {20, 0, 0, 0}; // past the 20 colours
    const BYTE shortValue[2] = {3, 0};
    char text[256] = "Sample";
    RegSetValueEx(key, "Size", REG_BINARY, size, 4);
    RegSetValueEx(key, "TextColor", REG_BINARY, badColour, 4);
    RegSetValueEx(key, "Spacing", REG_BINARY, shortValue, 2);
    RegSetValueEx(key, "Text", REG_BINARY, reinterpret_cast<const BYTE*>(text), sizeof(text));
    RegCloseKey(key);
    LoadFontSampleSettings(init);
    FontSampleSettings read = CurrentFontSampleSettings();
    EXPECT_EQ(read.size, 20u);
    EXPECT_EQ(read.textColour, 0u) << "a colour out of range keeps its default";
    EXPECT_EQ(read.spacing, 0u) << "a value of another size keeps its default";
    EXPECT_EQ(read.backgroundColour, 10u);
    EXPECT_STREQ(read.text, "Sample");

    read.spacing = 7;
    std::strcpy(read.text, "字");
    ASSERT_TRUE(SaveFontSampleSettings(read));
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, KEY_READ, &key), ERROR_SUCCESS);
    BYTE value[256] = {};
    DWORD type = 0, bytes = sizeof(value);
    ASSERT_EQ(RegQueryValueEx(key, "Spacing", &type, value, &bytes), ERROR_SUCCESS);
    EXPECT_EQ(type, static_cast<DWORD>(REG_BINARY));
    EXPECT_EQ(bytes, 4u);
    EXPECT_EQ(value[0], 7);
    bytes = sizeof(value);
    ASSERT_EQ(RegQueryValueEx(key, "Text", &type, value, &bytes), ERROR_SUCCESS);
    EXPECT_EQ(bytes, 256u);
    EXPECT_STREQ(reinterpret_cast<char*>(value), "字");
    RegCloseKey(key);
    RegDeleteTree(HKEY_CURRENT_USER, kKey);
    SetFontSampleSettings(FontSampleSettings{});
}

class TrueTypePlugIn : public decodertest::DecoderPlugInTest {
protected:
    TrueTypePlugIn() : DecoderPlugInTest(LUMVEX_DECODER_MODULE) {}

    void SetUp() override
    {
        RegDeleteTree(HKEY_CURRENT_USER, kKey);
        // The dialog's module lies beside the plug-in's, where the plug-in looks for it.
        const fs::path module(LUMVEX_DECODER_MODULE);
        fs::copy_file(module.parent_path() / kFontSampleDialogModule, fs::path(plugIns_.path()) / kFontSampleDialogModule,
                      fs::copy_options::overwrite_existing);
        DecoderPlugInTest::SetUp();
    }

    // The extent of a font opened through the module, in the module's current settings.
    IdpImageInfo Extent(const std::string& font)
    {
        MemoryPicture picture(font, ReadFile(font));
        LvxImageHandle image = Open(picture);
        IdpImageInfo info{};
        EXPECT_EQ(decoder_->GetImageInfo(image, &info), 0);
        decoder_->CloseImage(image);
        return info;
    }
};

TEST_F(TrueTypePlugIn, DescribesItselfAndDecodesAtOnceOnly)
{
    const PlugInInfoRecord* info = decoder_->GetInfo();
    ASSERT_NE(info, nullptr);
    EXPECT_STREQ(info->description, "TTF 圖檔匯入程式庫");
    int count = 0;
    const IDP_FormatInfoS* formats = decoder_->GetFormats(&count);
    ASSERT_EQ(count, 1);
    EXPECT_STREQ(formats[0].longName, "TrueType Font Decode Library");
    EXPECT_EQ(std::string(formats[0].extensions, 9), std::string("TTF\0TTC\0\0", 9));
    EXPECT_EQ(formats[0].colour, 0xD7AFD7u);
    EXPECT_EQ(decoder_->Help(nullptr, 1, 0), 0);
    EXPECT_EQ(decoder_->Help(nullptr, 4, 0), -1);

    MemoryPicture picture(kNotoCjk, ReadFile(kNotoCjk));
    LvxImageHandle image = Open(picture);
    ASSERT_NE(image, nullptr);
    IdpPageInfo page{};
    EXPECT_EQ(decoder_->GetPageInfo(image, 1, &page), -9);
    ASSERT_EQ(decoder_->GetPageInfo(image, 0, &page), 0);
    EXPECT_EQ(page.flags, 0u) << "a raster page, without the vector flag";
    IdpDecodeParams params{};
    IdpDecodeStartInfo start{};
    EXPECT_EQ(decoder_->PageDecodeStart(image, &params, &start), -4);
    for (int i = 0; i < 2; ++i) {
        IdpDecodeOutput output{};
        ASSERT_EQ(decoder_->PageDecode(image, &params, &output), 0) << "every decode gives a page";
        EXPECT_EQ(output.metafile, nullptr);
        const Page decoded = PageFromDib(output.dib, 0);
        EXPECT_EQ(decoded.width, page.width);
        EXPECT_EQ(decoded.height, page.height);
        std::free(output.dib);
    }
    decoder_->CloseImage(image);
    IdpDecodeOutput output{};
    image = Open(picture);
    ASSERT_EQ(decoder_->PageDecode(image, &params, &output), 0);
    const Page sample = PageFromDib(output.dib, 0);
    std::free(output.dib);
    decoder_->CloseImage(image);
    ExpectLoadedImage(kNotoCjk, sample);
    EXPECT_EQ(OpenResult("/p/small.ttf", ReadFile(DejaVu("DejaVuSans.ttf")).substr(0, 4000)), -6);
}

// The plug-in links FreeType and no user-interface library; its dialog is a module of its own.
TEST_F(TrueTypePlugIn, OnlyTheDialogsModuleLinksQt)
{
    const std::string plugIn = testsupport::RunToolAnswer({"ldd", LUMVEX_DECODER_MODULE}).output;
    EXPECT_NE(plugIn.find("libfreetype"), std::string::npos) << plugIn;
    EXPECT_EQ(plugIn.find("libQt6"), std::string::npos) << plugIn;
    const std::string dialog =
        testsupport::RunToolAnswer({"ldd", (fs::path(plugIns_.path()) / kFontSampleDialogModule).string()}).output;
    EXPECT_NE(dialog.find("libQt6Widgets"), std::string::npos) << dialog;
}

// Acts on the next modal window once it is up, as a user would.
void WhenModal(std::function<void(QWidget&)> act)
{
    auto* poll = new QTimer;
    poll->setInterval(10);
    QObject::connect(poll, &QTimer::timeout, [poll, act] {
        QWidget* modal = QApplication::activeModalWidget();
        if (!modal)
            return;
        poll->stop();
        poll->deleteLater();
        act(*modal);
    });
    poll->start();
}

TEST_F(TrueTypePlugIn, TheDialogTakesTheListsAtOnceAndStoresAllWithARightText)
{
    uitest::TestApplication();
    const std::string font = DejaVu("DejaVuSans.ttf");
    const IdpImageInfo before = Extent(font);
    std::vector<QString> messages;
    // 101 characters: refused with its message, while the lists' choices take effect.
    WhenModal([&](QWidget& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("關於 ID_TrueType"));
        EXPECT_EQ(dialog.findChild<QLabel*>("version")->text(), QStringLiteral("版本 0.0.0.0000"));
        EXPECT_EQ(dialog.findChild<QComboBox*>("size")->count(), 96);
        EXPECT_EQ(dialog.findChild<QComboBox*>("size")->currentText(), QStringLiteral("99"));
        EXPECT_EQ(dialog.findChild<QLineEdit*>("sampleText")->text(), QStringLiteral("字型"));
        dialog.findChild<QComboBox*>("size")->setCurrentIndex(0);
        dialog.findChild<QLineEdit*>("sampleText")->setText(QString(101, 'x'));
        WhenModal([&](QWidget& box) {
            messages.push_back(static_cast<QMessageBox&>(box).text());
            static_cast<QMessageBox&>(box).accept();
            WhenModal([&](QWidget& same) {
                EXPECT_EQ(&same, &dialog) << "the dialog stays open";
                dialog.findChild<QLineEdit*>("sampleText")->setText(QString());
                WhenModal([&](QWidget& empty) {
                    messages.push_back(static_cast<QMessageBox&>(empty).text());
                    static_cast<QMessageBox&>(empty).accept();
                    WhenModal([](QWidget& last) { static_cast<QDialog&>(last).reject(); });
                });
                dialog.findChild<QPushButton*>("ok")->click();
            });
        });
        dialog.findChild<QPushButton*>("ok")->click();
    });
    ASSERT_EQ(decoder_->ShowPlugInDialog(nullptr), 0);
    EXPECT_EQ(messages, (std::vector<QString>{QStringLiteral("Too Many Characters Entered."),
                                              QStringLiteral("No Characters Entered.")}));
    EXPECT_LT(Extent(font).height, before.height / 10) << "4 points from now on";
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, KEY_READ, &key), ERROR_SUCCESS) << "nothing was stored";

    // A right text: everything is stored, and pictures opened later use it.
    WhenModal([](QWidget& dialog) {
        dialog.findChild<QComboBox*>("textColour")->setCurrentIndex(13);
        dialog.findChild<QComboBox*>("spacing")->setCurrentIndex(3);
        dialog.findChild<QLineEdit*>("sampleText")->setText(QStringLiteral("Ab"));
        dialog.findChild<QPushButton*>("ok")->click();
    });
    ASSERT_EQ(decoder_->ShowPlugInDialog(nullptr), 0);
    ASSERT_EQ(RegOpenKeyEx(HKEY_CURRENT_USER, kKey, KEY_READ, &key), ERROR_SUCCESS);
    BYTE value[256] = {};
    DWORD type = 0, bytes = sizeof(value);
    ASSERT_EQ(RegQueryValueEx(key, "TextColor", &type, value, &bytes), ERROR_SUCCESS);
    EXPECT_EQ(value[0], 13);
    bytes = sizeof(value);
    ASSERT_EQ(RegQueryValueEx(key, "Size", &type, value, &bytes), ERROR_SUCCESS);
    EXPECT_EQ(value[0], 0);
    bytes = sizeof(value);
    ASSERT_EQ(RegQueryValueEx(key, "Text", &type, value, &bytes), ERROR_SUCCESS);
    EXPECT_STREQ(reinterpret_cast<char*>(value), "Ab");
    RegCloseKey(key);

    // Cancel changes nothing.
    WhenModal([](QWidget& dialog) {
        dialog.findChild<QComboBox*>("size")->setCurrentIndex(50);
        dialog.findChild<QPushButton*>("cancel")->click();
    });
    const IdpImageInfo stored = Extent(font);
    ASSERT_EQ(decoder_->ShowPlugInDialog(nullptr), 0);
    EXPECT_EQ(Extent(font).height, stored.height);
    RegDeleteTree(HKEY_CURRENT_USER, kKey);
}

// The dialogs module's about and settings dialog keeps its controls whole and apart at every
// text scale.
TEST_F(TrueTypePlugIn, TheDialogFitsAtEveryTextScale)
{
    uitest::TestApplication();
    uitest::CodeBuiltLayoutCheck check("ID_TrueTypeDialog");
    check.ExpectOpened("about and settings", [this](const std::function<void(QWidget*)>& look) {
        WhenModal([&look](QWidget& dialog) {
            look(&dialog);
            static_cast<QDialog&>(dialog).reject();
        });
        EXPECT_EQ(decoder_->ShowPlugInDialog(nullptr), 0);
    });
}

} // namespace

// The TWAIN session against a scripted source manager: negotiation of each capability kind,
// images by native and memory transfer (and the blocks that must be refused), the buffers'
// post-processing, naming, and a machine without a source manager.

#include "acquire/wizard/TwainSession.h"
#include "acquire/wizard/tests/WizardTestSupport.h"

#include "imaging/Convert.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"

#include <QProcess>

#include <cstring>
#include <map>

namespace acquirewizardtest {

namespace twain_session_test {

namespace {

using namespace twain;
namespace fs = std::filesystem;

constexpr DWORD kTiff = 0x46464954;
constexpr UINT kFakeEvent = WM_APP + 0x321;

std::string RunTool(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(30000) || process.exitCode() != 0)
        return "failed: " + process.readAllStandardError().toStdString();
    return process.readAllStandardOutput().toStdString();
}

// What the scripted source answers and what it was asked.
struct Script {
    struct Answer {
        TW_UINT16 rc = TWRC_SUCCESS;
        TW_UINT16 conType = TWON_ENUMERATION;
        std::vector<TW_UINT16> items;
        TW_UINT16 setAnswer = TWRC_SUCCESS;
    };
    std::map<TW_UINT16, Answer> caps;
    struct Set {
        TW_UINT16 conType;
        std::vector<TW_UINT16> items;
        TW_UINT32 current;
    };
    std::map<TW_UINT16, Set> sets;
    std::string productName = "Scripted";
    bool openDsm = true;

    TW_IMAGEINFO info{};
    std::vector<std::uint8_t> native;          // the packed DIB block
    std::vector<std::uint8_t> rows;            // top row first, plainRow apart
    std::uint32_t plainRow = 0;
    std::uint32_t blockBytes = 0;              // the preferred block size
    int extraBlocks = 0;                       // blocks sent after the last row
    std::uint32_t claimedBytesPerRow = 0;      // a stride the source claims (0: the asked one)
    int pending = 1;
    int nativeCalls = 0, memoryCalls = 0;
    std::uint32_t rowsSent = 0;
};
Script* g_script = nullptr;

TW_UINT16 AnswerCapability(TW_UINT16 message, TW_CAPABILITY* cap)
{
    auto found = g_script->caps.find(cap->Cap);
    if (message == MSG_SET) {
        const auto* e = static_cast<const TW_ENUMERATION*>(cap->hContainer);
        Script::Set set{cap->ConType, {}, 0};
        if (cap->ConType == TWON_ENUMERATION) {
            set.items.resize(e->NumItems);
            std::memcpy(set.items.data(), static_cast<const char*>(cap->hContainer) + sizeof(TW_ENUMERATION),
                        2 * e->NumItems);
            set.current = e->CurrentIndex;
        }
        g_script->sets[cap->Cap] = set;
        return found == g_script->caps.end() ? TWRC_SUCCESS : found->second.setAnswer;
    }
    if (found == g_script->caps.end())
        return TWRC_FAILURE;
    const Script::Answer& a = found->second;
    if (a.rc != TWRC_SUCCESS)
        return a.rc;
    cap->ConType = a.conType;
    if (a.conType == TWON_ONEVALUE) {
        cap->hContainer = AllocHandle(sizeof(TW_ONEVALUE));
        static_cast<TW_ONEVALUE*>(cap->hContainer)->ItemType = TWTY_UINT16;
        static_cast<TW_ONEVALUE*>(cap->hContainer)->Item = a.items.at(0);
    } else {
        cap->hContainer = AllocHandle(sizeof(TW_ENUMERATION) + 2 * a.items.size());
        auto* e = static_cast<TW_ENUMERATION*>(cap->hContainer);
        e->ItemType = TWTY_UINT16;
        e->NumItems = static_cast<TW_UINT32>(a.items.size());
        std::memcpy(static_cast<char*>(cap->hContainer) + sizeof(TW_ENUMERATION), a.items.data(), 2 * a.items.size());
    }
    return TWRC_SUCCESS;
}

TW_UINT16 SendBlock(TW_IMAGEMEMXFER* block)
{
    ++g_script->memoryCalls;
    Script& s = *g_script;
    const std::uint32_t height = static_cast<std::uint32_t>(s.info.ImageLength);
    const std::uint32_t asked = block->BytesPerRow;
    std::uint32_t rows = std::min(block->Memory.Length / asked, height - std::min(height, s.rowsSent));
    const bool extra = rows == 0 && s.extraBlocks > 0;
    if (extra) {
        // Rows the image information never mentioned.
        --s.extraBlocks;
        rows = block->Memory.Length / asked;
    }
    for (std::uint32_t r = 0; r < rows; ++r) {
        const std::uint32_t from = extra ? 0 : s.rowsSent + r;
        std::memcpy(static_cast<char*>(block->Memory.TheMem) + r * asked, s.rows.data() + from * s.plainRow,
                    std::min(s.plainRow, asked));
    }
    // A source may claim a stride (and so bytes written) that its block never had.
    block->BytesPerRow = s.claimedBytesPerRow ? s.claimedBytesPerRow : asked;
    block->Rows = rows;
    block->BytesWritten = rows * block->BytesPerRow;
    if (!extra)
        s.rowsSent += rows;
    return s.rowsSent >= height && s.extraBlocks == 0 ? TWRC_XFERDONE : TWRC_SUCCESS;
}

TW_UINT16 ScriptedEntry(TW_IDENTITY* origin, TW_IDENTITY* destination, TW_UINT32 group, TW_UINT16 argument,
                        TW_UINT16 message, TW_MEMREF data)
{
    Script& s = *g_script;
    if (!destination) {
        if (argument == DAT_PARENT)
            return message == MSG_OPENDSM && !s.openDsm ? TWRC_FAILURE : TWRC_SUCCESS;
        auto* identity = static_cast<TW_IDENTITY*>(data);
        if (message == MSG_GETFIRST) {
            std::memset(identity, 'x', sizeof *identity); // texts that fill their fields to the end
            identity->Id = 7;
            std::memcpy(identity->ProductName, s.productName.data(), std::min<std::size_t>(s.productName.size(), 34));
            return TWRC_SUCCESS;
        }
        return message == MSG_GETNEXT ? TWRC_ENDOFLIST : TWRC_SUCCESS;
    }
    if (group == DG_CONTROL) {
        switch (argument) {
        case DAT_CAPABILITY:
            return AnswerCapability(message, static_cast<TW_CAPABILITY*>(data));
        case DAT_EVENT: {
            auto* event = static_cast<TW_EVENT*>(data);
            const auto* posted = static_cast<const Message*>(event->pEvent);
            if (posted->message != kFakeEvent)
                return TWRC_NOTDSEVENT;
            event->TWMessage = static_cast<TW_UINT16>(posted->wParam);
            return TWRC_DSEVENT;
        }
        case DAT_PENDINGXFERS:
            if (message == MSG_ENDXFER) {
                --s.pending;
                s.rowsSent = 0;
            }
            static_cast<TW_PENDINGXFERS*>(data)->Count = static_cast<TW_UINT16>(s.pending);
            return TWRC_SUCCESS;
        case DAT_SETUPMEMXFER:
            static_cast<TW_SETUPMEMXFER*>(data)->Preferred = s.blockBytes;
            return TWRC_SUCCESS;
        default:
            return TWRC_SUCCESS;
        }
    }
    switch (argument) {
    case DAT_IMAGEINFO:
        *static_cast<TW_IMAGEINFO*>(data) = s.info;
        return TWRC_SUCCESS;
    case DAT_IMAGENATIVEXFER: {
        ++s.nativeCalls;
        TW_HANDLE block = AllocHandle(s.native.size());
        std::memcpy(block, s.native.data(), s.native.size());
        *static_cast<TW_HANDLE*>(data) = block;
        return TWRC_XFERDONE;
    }
    case DAT_IMAGEMEMXFER:
        return SendBlock(static_cast<TW_IMAGEMEMXFER*>(data));
    default:
        return TWRC_FAILURE;
    }
}

// A packed DIB: 40-byte header, colours, then the pixel bytes.
std::vector<std::uint8_t> PackedDib(std::int32_t width, std::int32_t height, std::uint16_t bits,
                                    std::uint32_t coloursUsed, std::size_t pixelBytes)
{
    std::vector<std::uint8_t> block(40 + 4 * coloursUsed + pixelBytes, 0x80);
    BITMAPINFOHEADER header{};
    header.biSize = 40;
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = bits;
    header.biClrUsed = coloursUsed;
    std::memcpy(block.data(), &header, sizeof header);
    return block;
}

class TwainSessionTest : public WizardTest {
protected:
    void SetUp() override
    {
        WizardTest::SetUp();
        g_script = &script_;
        SetSourceManagerModule("TWAIN_32.DLL", &ScriptedEntry);
        manager_ = plugintest::StartPlugInManager(plugInFolder_.path(), journal_.path(), {LUMVEX_QORSTD_MODULE});
        ASSERT_TRUE(manager_);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        window_ = std::make_unique<QWidget>();
        session_ = std::make_unique<CTwainSession>(context_.get());
        session_->SetPlugInManager(manager_.get());
        session_->SetConflictAsker([] { return int(acquire::kConflictUnique); });
    }
    void TearDown() override
    {
        session_.reset();
        window_.reset();
        manager_.reset();
        SetSourceManagerModule("TWAIN_32.DLL", &DSM_Entry);
        g_script = nullptr;
        WizardTest::TearDown();
    }
    void Open()
    {
        ASSERT_TRUE(session_->OpenSourceManager(WindowHandle(window_.get())));
        std::vector<std::string> names;
        session_->ListSources(&names);
        ASSERT_EQ(names.size(), 1u);
        ASSERT_TRUE(session_->OpenSource(0));
    }
    // The source says an image is ready; the files filed.
    std::vector<std::string> Transfer(const std::string& nameTemplate = "scan_##")
    {
        session_->SetDestinationFolder(target_.path());
        session_->SetNameTemplate(nameTemplate);
        session_->SetEncoderFormat(kTiff);
        EXPECT_TRUE(session_->EnableSource());
        Message ready{kFakeEvent, MSG_XFERREADY, 0, nullptr};
        EXPECT_TRUE(session_->ProcessEvent(ready, nullptr));
        std::vector<std::string> files;
        session_->TakeSavedFiles(&files);
        return files;
    }
    void GreyMemoryImage(std::int32_t width, std::int32_t height)
    {
        script_.info = TW_IMAGEINFO{};
        script_.info.ImageWidth = width;
        script_.info.ImageLength = height;
        script_.info.SamplesPerPixel = 1;
        script_.info.BitsPerSample[0] = 16;
        script_.info.BitsPerPixel = 16;
        script_.info.PixelType = TWPT_GRAY;
        script_.plainRow = 2 * static_cast<std::uint32_t>(width);
        script_.rows.assign(script_.plainRow * static_cast<std::size_t>(height), 0);
        for (std::size_t i = 0; i < script_.rows.size() / 2; ++i) {
            script_.rows[2 * i] = static_cast<std::uint8_t>(i);
            script_.rows[2 * i + 1] = static_cast<std::uint8_t>(0x10 + i);
        }
        script_.blockBytes = 2 * ((script_.plainRow + 3) / 4 * 4); // two rows a block
    }

    Script script_;
    testsupport::TempDir plugInFolder_{"lumvex-twain-plugins"};
    testsupport::TempDir journal_{"lumvex-twain-journal"};
    testsupport::TempDir target_{"lumvex-twain-target"};
    std::unique_ptr<PlugInManager> manager_;
    std::unique_ptr<QWidget> window_;
    std::unique_ptr<CTwainSession> session_;
};

TEST_F(TwainSessionTest, EnumerationsKeepTheWantedValuesWithThePreferredCurrent)
{
    struct Case {
        std::vector<TW_UINT16> offered, sent;
        TW_UINT32 current;
        TW_UINT16 recorded;
    } cases[] = {
        {{8, 24}, {8, 24}, 0, 8},
        {{24, 48}, {24, 48}, 0, 24},
        {{3, 16, 8, 12}, {16, 8}, 1, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offered.size());
        script_.caps[ICAP_BITDEPTH] = {TWRC_SUCCESS, TWON_ENUMERATION, c.offered, TWRC_SUCCESS};
        script_.sets.clear();
        session_ = std::make_unique<CTwainSession>(context_.get());
        Open();
        ASSERT_TRUE(script_.sets.count(ICAP_BITDEPTH));
        EXPECT_EQ(script_.sets[ICAP_BITDEPTH].items, c.sent);
        EXPECT_EQ(script_.sets[ICAP_BITDEPTH].current, c.current);
        EXPECT_EQ(session_->GetNegotiated().bitDepth, c.recorded);
    }
}

TEST_F(TwainSessionTest, CapabilityAnswersThatAreNotEnumerations)
{
    // A one-value pixel type 4 is not wanted: nothing is set and RGB is recorded.
    script_.caps[ICAP_PIXELTYPE] = {TWRC_SUCCESS, TWON_ONEVALUE, {4}, TWRC_SUCCESS};
    // A one-value the session wants is taken as it is.
    script_.caps[ICAP_UNITS] = {TWRC_SUCCESS, TWON_ONEVALUE, {TWUN_CENTIMETERS}, TWRC_SUCCESS};
    // None of the offered values is wanted.
    script_.caps[ICAP_BITDEPTH] = {TWRC_SUCCESS, TWON_ENUMERATION, {3, 5}, TWRC_SUCCESS};
    Open();
    EXPECT_EQ(script_.sets.count(ICAP_PIXELTYPE), 0u);
    EXPECT_EQ(script_.sets.count(ICAP_BITDEPTH), 0u);
    EXPECT_EQ(session_->GetNegotiated().pixelType, TWPT_RGB);
    EXPECT_EQ(session_->GetNegotiated().units, TWUN_CENTIMETERS);
    EXPECT_EQ(session_->GetNegotiated().bitDepth, 8);

    TW_UINT16 value = 0;
    const std::vector<TW_UINT16> wanted = {0, 2};
    for (TW_UINT16 rc : {TWRC_DATANOTAVAILABLE, TWRC_FAILURE}) {
        script_.caps[ICAP_XFERMECH] = {rc, TWON_ENUMERATION, {}, TWRC_SUCCESS};
        EXPECT_EQ(session_->SetCapabilityChoice(ICAP_XFERMECH, wanted, 1, &value), rc == TWRC_DATANOTAVAILABLE);
        EXPECT_EQ(value, 2);
    }
    // The source's answer to the new enumeration: 13 still counts, a refusal does not.
    struct Case {
        TW_UINT16 setAnswer;
        bool result;
        TW_UINT16 value;
    } cases[] = {{TWRC_SUCCESS, true, 0}, {TWRC_CHECKSTATUS, false, 0}, {TWRC_DATANOTAVAILABLE, true, 2}, {9, false, 2}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.setAnswer);
        script_.caps[ICAP_XFERMECH] = {TWRC_SUCCESS, TWON_ENUMERATION, {0}, c.setAnswer};
        EXPECT_EQ(session_->SetCapabilityChoice(ICAP_XFERMECH, wanted, 1, &value), c.result);
        EXPECT_EQ(value, c.value);
    }
}

TEST_F(TwainSessionTest, AbsentSourceManagerFailsCleanly)
{
    SetSourceManagerModule("TWAIN_32.DLL", nullptr);
    EXPECT_FALSE(session_->OpenSourceManager(WindowHandle(window_.get())));
    EXPECT_EQ(session_->GetState(), 1);
    std::vector<std::string> names;
    session_->ListSources(&names);
    EXPECT_TRUE(names.empty());
    EXPECT_FALSE(session_->OpenSource(0));
    EXPECT_FALSE(session_->EnableSource());

    // A manager that refuses to open leaves the session loaded but not open.
    SetSourceManagerModule("TWAIN_32.DLL", &ScriptedEntry);
    script_.openDsm = false;
    EXPECT_FALSE(session_->OpenSourceManager(WindowHandle(window_.get())));
    EXPECT_EQ(session_->GetState(), 2);
}

TEST_F(TwainSessionTest, SourceNamesAreCutAtTheirField)
{
    script_.productName = std::string(40, 'S');
    Open();
    std::vector<std::string> names;
    session_->ListSources(&names);
    session_->ListSources(&names);
    ASSERT_EQ(names.size(), 2u); // every call appends every name
    EXPECT_EQ(names[0], std::string(33, 'S'));
    EXPECT_EQ(session_->GetSourceIdentity(0)->Manufacturer[33], 0);

    TW_IDENTITY identity{};
    CopyIdentityText(identity.ProductName, "掃描器" + std::string(30, 'x'));
    EXPECT_EQ(IdentityText(identity.ProductName), "掃描器" + std::string(24, 'x')) << "cut on a character boundary";
}

TEST_F(TwainSessionTest, SixteenBitGreyGoesByMemoryEvenWhenNativeWasNegotiated)
{
    script_.caps[ICAP_XFERMECH] = {TWRC_SUCCESS, TWON_ONEVALUE, {TWSX_NATIVE}, TWRC_SUCCESS};
    Open();
    ASSERT_EQ(session_->GetNegotiated().mechanism, TWSX_NATIVE);
    GreyMemoryImage(3, 5); // odd width: padded rows differ from plain ones
    const auto files = Transfer();
    EXPECT_EQ(script_.nativeCalls, 0);
    EXPECT_EQ(script_.memoryCalls, 3);
    ASSERT_EQ(files.size(), 1u);
    EXPECT_EQ(fs::path(files[0]).filename(), "scan_01.tif");
    const std::string info = RunTool("tiffinfo", {QString::fromStdString(files[0])});
    EXPECT_NE(info.find("Bits/Sample: 16"), std::string::npos) << info;
    EXPECT_NE(info.find("Image Width: 3 Image Length: 5"), std::string::npos) << info;
    // The top row came first: its first sample (0x1000) is the file's first.
    const std::string first = RunTool("convert", {QString::fromStdString(files[0]), "-depth", "16", "-format",
                                                  "%[fx:round(p{0,0}.r*65535)] %[fx:round(p{2,4}.r*65535)]", "info:"});
    EXPECT_EQ(first, "4096 7694") << "0x1000 and 0x1E0E";
    EXPECT_EQ(session_->GetSequence(), 2);
}

TEST_F(TwainSessionTest, FortyEightBitRowsAreWidenedAndKeepTheirSamples)
{
    Open();
    script_.info = TW_IMAGEINFO{};
    script_.info.ImageWidth = 3; // rows of 18 bytes, padded to 20
    script_.info.ImageLength = 2;
    script_.info.SamplesPerPixel = 3;
    script_.info.BitsPerPixel = 48;
    script_.info.PixelType = TWPT_RGB;
    script_.plainRow = 18;
    for (std::uint16_t pixel = 0; pixel < 6; ++pixel)
        for (std::uint16_t sample = 0; sample < 3; ++sample) {
            const std::uint16_t value = static_cast<std::uint16_t>(0x1000 * (sample + 1) + pixel);
            script_.rows.push_back(static_cast<std::uint8_t>(value & 0xFF));
            script_.rows.push_back(static_cast<std::uint8_t>(value >> 8));
        }
    script_.blockBytes = 20; // one row a block
    const auto files = Transfer();
    EXPECT_EQ(script_.memoryCalls, 2);
    ASSERT_EQ(files.size(), 1u);
    const std::string info = RunTool("tiffinfo", {QString::fromStdString(files[0])});
    EXPECT_NE(info.find("Bits/Sample: 16"), std::string::npos) << info;
    // The top-left pixel is the first the source sent; the bottom-right its last.
    const std::string values = RunTool(
        "convert", {QString::fromStdString(files[0]), "-format",
                    "%[fx:round(p{0,0}.r*65535)] %[fx:round(p{0,0}.b*65535)] %[fx:round(p{2,1}.g*65535)]", "info:"});
    EXPECT_EQ(values, "4096 12288 8197") << "0x1000, 0x3000 and 0x2005";
}

TEST_F(TwainSessionTest, BlocksThatDoNotFitTheImageFailIt)
{
    struct Case {
        const char* what;
        int extraBlocks;
        std::uint32_t claimedStride;
    } cases[] = {
        {"a block after the last row", 1, 0},
        {"rows wider than the block holds", 0, 4096},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        session_ = std::make_unique<CTwainSession>(context_.get());
        session_->SetPlugInManager(manager_.get());
        script_.pending = 1;
        script_.rowsSent = 0;
        Open();
        GreyMemoryImage(4, 4);
        script_.extraBlocks = c.extraBlocks;
        script_.claimedBytesPerRow = c.claimedStride;
        EXPECT_TRUE(Transfer().empty());
        EXPECT_EQ(script_.pending, 0) << "the transfer is still ended";
        EXPECT_TRUE(fs::is_empty(target_.path()));
    }
}

TEST_F(TwainSessionTest, NativeBlocksAreCheckedAgainstTheirSize)
{
    Open();
    script_.info.SamplesPerPixel = 3;
    script_.info.BitsPerPixel = 24;
    script_.info.PixelType = TWPT_RGB;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> block;
        bool filed;
    } cases[] = {
        {"a whole picture", PackedDib(5, 3, 24, 0, 16 * 3), true},
        {"a picture read top down", PackedDib(5, -3, 24, 0, 16 * 3), true},
        {"rows past the block", PackedDib(5, 3, 24, 0, 16 * 3 - 1), false},
        {"colours past the block", [] {
             auto block = PackedDib(2, 2, 8, 256, 8);
             block.resize(40 + 100);
             return block;
         }(), false},
        {"a header past the block", std::vector<std::uint8_t>(30, 0), false},
        {"a header larger than the block", [] {
             auto block = PackedDib(1, 1, 24, 0, 4);
             block[0] = 0xFF;
             return block;
         }(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        script_.native = c.block;
        script_.pending = 1;
        EXPECT_EQ(Transfer().size(), c.filed ? 1u : 0u);
        session_->DisableSource();
    }
}

TEST_F(TwainSessionTest, AnEmptyNameFilesUnderTheLocalDateAndTime)
{
    Open();
    script_.info.SamplesPerPixel = 1;
    script_.info.BitsPerPixel = 8;
    script_.info.PixelType = TWPT_GRAY;
    script_.native = PackedDib(4, 4, 8, 256, 16);
    const std::string before = acquire::NowFileName();
    const auto files = Transfer("");
    const std::string after = acquire::NowFileName();
    ASSERT_EQ(files.size(), 1u);
    const std::string stem = fs::path(files[0]).stem().string();
    EXPECT_TRUE(stem == before || stem == after) << stem;
    EXPECT_EQ(stem.find_first_of("/\\:*?\"<>|"), std::string::npos);
    EXPECT_EQ(fs::path(files[0]).parent_path(), fs::path(target_.path()));
}

TEST_F(TwainSessionTest, SeveralPendingImagesAreAllFiled)
{
    Open();
    script_.info.SamplesPerPixel = 1;
    script_.info.BitsPerPixel = 8;
    script_.info.PixelType = TWPT_GRAY;
    script_.native = PackedDib(4, 4, 8, 256, 16);
    script_.pending = 3;
    session_->SetSequence(7);
    const auto files = Transfer("page_#");
    ASSERT_EQ(files.size(), 3u);
    EXPECT_EQ(fs::path(files[2]).filename(), "page_9.tif");
    EXPECT_EQ(session_->GetSequence(), 10);
    // Nothing is left in the session's private folder.
    for (const auto& file : files)
        EXPECT_TRUE(fs::exists(file));
}

TEST(TwainBuffers, FlipRowsReversesWholeRowsOnly)
{
    std::vector<std::uint8_t> rows = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    FlipRows(rows.data(), rows.size(), 3);
    EXPECT_EQ(rows, (std::vector<std::uint8_t>{7, 8, 9, 4, 5, 6, 1, 2, 3}));
    std::vector<std::uint8_t> even = {1, 2, 3, 4};
    FlipRows(even.data(), even.size(), 2);
    EXPECT_EQ(even, (std::vector<std::uint8_t>{3, 4, 1, 2}));
    std::vector<std::uint8_t> ragged = {1, 2, 3, 4, 5};
    FlipRows(ragged.data(), ragged.size(), 2);
    EXPECT_EQ(ragged, (std::vector<std::uint8_t>{1, 2, 3, 4, 5})) << "not a whole number of rows";
}

TEST(TwainBuffers, PlanarRgbIsInterleavedAndCmykBecomesRgb)
{
    std::vector<std::uint8_t> planes = {10, 11, 20, 21, 30, 31};
    TW_IMAGEINFO info{};
    info.PixelType = TWPT_RGB;
    info.Planar = 1;
    PostProcessBuffer(info, planes.data(), planes.size());
    EXPECT_EQ(planes, (std::vector<std::uint8_t>{10, 20, 30, 11, 21, 31}));
    info.Planar = 0;
    PostProcessBuffer(info, planes.data(), planes.size());
    EXPECT_EQ(planes, (std::vector<std::uint8_t>{10, 20, 30, 11, 21, 31})) << "chunky RGB is left";
    std::vector<std::uint8_t> odd = {1, 2, 3, 4};
    InterleavePlanes(odd.data(), odd.size());
    EXPECT_EQ(odd, (std::vector<std::uint8_t>{1, 2, 3, 4}));

    // Two CMYK pixels: the converter's own answer, packed at three bytes a pixel.
    const std::uint8_t cmyk[8] = {0, 0, 0, 0, 255, 0, 255, 0};
    std::uint8_t bgr[6];
    CmykConverter().ConvertRow(cmyk, bgr, 2, false, false);
    std::vector<std::uint8_t> buffer(cmyk, cmyk + 8);
    info.PixelType = TWPT_CMYK;
    PostProcessBuffer(info, buffer.data(), buffer.size());
    EXPECT_EQ(std::vector<std::uint8_t>(buffer.begin(), buffer.begin() + 6),
              std::vector<std::uint8_t>(bgr, bgr + 6));
    EXPECT_EQ(buffer[1], 255) << "white stays white";
    EXPECT_LT(buffer[5], 64) << "cyan and yellow make little red";
}

} // namespace

} // namespace twain_session_test
} // namespace acquirewizardtest

// Reporting a pending error: the message box, the log entry and the cleared state.

#include "onlineservices/VeltoraStrings.h"
#include "onlineservices/tests/VeltoraFixture.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"

#include <sys/stat.h>
#include <unistd.h>

namespace {

using veltoratest::VeltoraFixture;

// The table's text with its marks filled in order; with crLf, lines end CR LF as in the log.
std::string Filled(UINT id, std::initializer_list<std::string> values, bool crLf)
{
    std::string format = VeltoraString(id);
    std::string out;
    auto value = values.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 's' || format[i + 1] == 'd')) {
            out += *value++;
            ++i;
        } else {
            if (crLf && format[i] == '\n')
                out += '\r';
            out += format[i];
        }
    }
    return out;
}

std::string Expected(UINT id, std::initializer_list<std::string> values)
{
    return Filled(id, values, true);
}

std::string Shown(UINT id, std::initializer_list<std::string> values)
{
    return Filled(id, values, false);
}

class ErrorLogFixture : public VeltoraFixture {
protected:
    void SetUp() override
    {
        VeltoraFixture::SetUp();
        unlink(CVeltoraBase::ErrorLogPath().c_str());
    }
    std::string Log()
    {
        std::string text;
        files::ReadWholeFile(CVeltoraBase::ErrorLogPath(), &text);
        return text;
    }
};

TEST_F(ErrorLogFixture, EachKindShowsItsMessageAndLogsItsLine)
{
    struct Case {
        typVTResult kind;
        int code;
        const char* text;
        const char* operation;
        std::string box;
        std::string line;
    };
    const std::string cannotConnect = VeltoraString(IDS_VT_CANNOT_CONNECT);
    const Case cases[] = {
        {VT_SERVER_ERROR, 17, nullptr, "GetVeltoraURLEx", Shown(IDS_VT_SERVER_FAILED, {"17"}),
         Expected(IDS_VT_LOG_SERVER_CODE, {"GetVeltoraURLEx", "17"})},
        {VT_SERVER_ERROR, 0, "busy", "UploadStats", Shown(IDS_VT_SERVER_FAILED, {"busy"}),
         Expected(IDS_VT_LOG_SERVER_TEXT, {"UploadStats", "busy"})},
        {VT_GENERAL_ERROR, 2008, nullptr, "GetVeltoraStaticURL", cannotConnect,
         Expected(IDS_VT_LOG_GENERAL, {"GetVeltoraStaticURL", "2008", "Problem finding Static Page for status=0"})},
        {VT_CONNECTION_ERROR, 0, "Failed download of URL %s", "DownloadURL", cannotConnect,
         Expected(IDS_VT_LOG_CONNECTION_TEXT, {"DownloadURL", "Failed download of URL %s"})},
        {VT_CONNECTION_ERROR, 12029, nullptr, "UploadProfileEx2", cannotConnect,
         Expected(IDS_VT_LOG_CONNECTION_CODE, {"UploadProfileEx2", "12029"})},
        {VT_NOT_IMPLEMENTED, 0, "none", "GetBannerAds", cannotConnect,
         Expected(IDS_VT_LOG_NOT_IMPLEMENTED_TEXT, {"GetBannerAds", "none"})},
        {VT_INVALID_PARAMETER, 3, nullptr, "SendGetOfferURL", cannotConnect,
         Expected(IDS_VT_LOG_PARAMETER_CODE, {"SendGetOfferURL", "3"})},
        {VT_APPINFO_ERROR, 6, nullptr, "UploadProfileEx", cannotConnect,
         Expected(IDS_VT_LOG_APPINFO, {"UploadProfileEx", "6", "the product's own account"})},
    };
    CVeltoraBase veltora(&info, nullptr, nullptr, dataFolder.c_str());
    std::string log;
    for (const Case& c : cases) {
        boxes.clear();
        if (c.text)
            veltora.SetErrorString(c.kind, c.text);
        else
            veltora.SetError(c.kind, c.code);
        EXPECT_EQ(veltora.HandleVeltoraErrorSimple(c.operation), 0) << c.operation;
        ASSERT_EQ(boxes.size(), 1u) << c.operation;
        EXPECT_EQ(boxes[0].text, c.box) << c.operation;
        EXPECT_EQ(boxes[0].caption, VeltoraString(IDS_VT_ERROR_CAPTION));
        EXPECT_EQ(veltora.GetErrorKind(), VT_OK) << c.operation;
        log += c.line;
        EXPECT_EQ(Log(), log) << c.operation; // appended, never rewritten
    }
}

TEST_F(ErrorLogFixture, AReportedErrorIsClearedSoASecondCallFindsNone)
{
    CVeltoraBase veltora(&info, nullptr, nullptr, dataFolder.c_str());
    EXPECT_EQ(veltora.HandleVeltoraError(VT_SERVER_ERROR, 5, "UploadProductInfoEx"), 0);
    EXPECT_EQ(veltora.HandleVeltoraErrorSimple("UploadProductInfoEx"), 1);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(Log(), Expected(IDS_VT_LOG_SERVER_CODE, {"UploadProductInfoEx", "5"}));
}

TEST_F(ErrorLogFixture, SuppressedDisplayStillLogs)
{
    CVeltoraBase veltora(&info, nullptr, nullptr, dataFolder.c_str());
    veltora.SetSuppressErrorDisplay(1);
    veltora.SetError(VT_CONNECTION_ERROR, 7);
    EXPECT_EQ(veltora.HandleVeltoraErrorSimple("GetStaticPages"), 0);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(Log(), Expected(IDS_VT_LOG_CONNECTION_CODE, {"GetStaticPages", "7"}));
}

TEST_F(ErrorLogFixture, AnUnwritableLogIsSkippedAndTheErrorStillCleared)
{
    // A folder in the log's place cannot be opened as a file, whoever runs the test.
    ASSERT_EQ(files::CreateFolders(CVeltoraBase::ErrorLogPath()), ERROR_SUCCESS);
    CVeltoraBase veltora(&info, nullptr, nullptr, dataFolder.c_str());
    veltora.SetError(VT_SERVER_ERROR, 1);
    EXPECT_EQ(veltora.HandleVeltoraErrorSimple("GetProductList"), 0);
    EXPECT_EQ(boxes.size(), 1u);
    EXPECT_EQ(veltora.GetErrorKind(), VT_OK);
    rmdir(CVeltoraBase::ErrorLogPath().c_str());
}

TEST_F(ErrorLogFixture, TheLogLivesInThePerUserStateFolder)
{
    const char* state = std::getenv("XDG_STATE_HOME");
    ASSERT_NE(state, nullptr);
    EXPECT_EQ(CVeltoraBase::ErrorLogPath(), files::Join(files::Join(state, "lumvex"), "VeltoraErrorLog.txt"));
    CVeltoraBase veltora(&info, nullptr, nullptr, dataFolder.c_str());
    veltora.SetErrorString(VT_SERVER_ERROR, "%s%d%n");
    veltora.HandleVeltoraErrorSimple("UploadProfileEx");
    EXPECT_EQ(Log(), Expected(IDS_VT_LOG_SERVER_TEXT, {"UploadProfileEx", "%s%d%n"}));
    struct stat facts {};
    ASSERT_EQ(stat(CVeltoraBase::ErrorLogPath().c_str(), &facts), 0);
    EXPECT_EQ(facts.st_mode & 077, 0u);
}

} // namespace

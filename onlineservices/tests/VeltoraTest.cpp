// The online-services object as a program makes it: its state when new, the error state's
// rules, the static-pages root and table, the product-information base and its profile ids.

#include "onlineservices/Veltora.h"
#include "onlineservices/tests/VeltoraFixture.h"

#include "core/RegKey.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"

#include <gtest/gtest.h>

namespace {

using veltoratest::TestAppInfo;
using veltoratest::VeltoraFixture;

TEST_F(VeltoraFixture, ANewObjectHasNotConnectedAndHoldsNoErrorNorBrowser)
{
    CVeltoraBase veltora(&info, nullptr, nullptr, dataFolder.c_str());
    EXPECT_EQ(veltora.GetHasConnected(), 0);
    EXPECT_EQ(veltora.GetLastStatus(), 0);
    EXPECT_EQ(veltora.GetErrorKind(), VT_OK);
    EXPECT_EQ(veltora.GetErrorCode(), 0);
    EXPECT_EQ(veltora.GetErrorText(), "");
    EXPECT_EQ(veltora.GetPopupBrowser(), nullptr);
    EXPECT_EQ(veltora.GetSuppressErrorDisplay(), 0);
    EXPECT_EQ(veltora.GetHelpCallback(), nullptr);
    veltora.BrowseToURL("https://example.invalid/");
    veltora.SendIdleMsgToBrowser2();
    veltora.SendFocusMsgToBrowser2();
    EXPECT_EQ(veltora.ParseBannerAdXML("<banner-ads/>"), VT_NOT_IMPLEMENTED);
    std::string url = "kept";
    EXPECT_EQ(veltora.OnBrowserHome(nullptr, url), VT_OK);
    EXPECT_EQ(url, "");
}

TEST(CAppInfoBase, AnswersNotAvailableExceptForTheProfileIdsAndTheLastError)
{
    CAppInfoBase info;
    std::string text = "untouched";
    std::string second = "untouched";
    int number = 77;
    FILETIME date{5, 6};
    std::unique_ptr<FileVersionInfo> version;
    const typAIResult answers[] = {
        info.GetProductID(number),         info.GetParentProductID(number),    info.GetCompanyID(number),
        info.GetCompanyName(text),         info.GetProductName(text),          info.GetVersionInfo(version),
        info.GetLanguage(text),            info.GetInstallDate(date),          info.GetLastUseDate(date),
        info.ProductQuit(0),               info.GetParentProductName(text),    info.GetProductRegPath(text),
        info.GetParentProductRegPath(text), info.GetPackageFlags(number),      info.GetProductTag(text, second),
    };
    for (typAIResult answer : answers)
        EXPECT_EQ(answer, 1);
    EXPECT_EQ(text, "untouched");
    EXPECT_EQ(second, "untouched");
    EXPECT_EQ(number, 77);
    EXPECT_EQ(date.dwLowDateTime, 5u);
    EXPECT_FALSE(version);
    // No product key: the profile ids are missing, and the last error says so.
    EXPECT_NE(info.GetAppProfileID(text), 0);
    EXPECT_NE(info.GetLastErrorCode(), 0);
    EXPECT_EQ(info.GetLastErrorDesc(text), 0);
    EXPECT_FALSE(text.empty());
}

TEST_F(VeltoraFixture, ProfileIdsComeFromTheProductKeyAndOnlyGuidsAreStored)
{
    const char guid[] = "{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}";
    {
        RegKey machine;
        machine.CreateWriteKey(HKEY_LOCAL_MACHINE, kProductKey);
        machine.WriteString("AppProfileID", guid);
    }
    RegKey key;
    key.Open(HKEY_CURRENT_USER, kProductKey);
    CAppInfoBase info(key);
    std::string id;
    EXPECT_EQ(info.GetAppProfileID(id), 0);
    EXPECT_EQ(id, guid);
    EXPECT_NE(info.GetUserProfileID(id), 0);
    EXPECT_NE(info.SetUserProfileID("{0A1B2C3D-4E5F}"), 0);
    EXPECT_NE(info.SetUserProfileID("..\\..\\x"), 0);
    EXPECT_EQ(info.SetUserProfileID(guid), 0);
    EXPECT_EQ(info.GetUserProfileID(id), 0);
    EXPECT_EQ(id, guid);

    struct Case {
        const char* id;
        int valid;
    } const cases[] = {
        {guid, 1},
        {"{0a1b2c3d-4e5f-6071-8293-a4b5c6d7e8f9}", 1},
        {"0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9", 0},
        {"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8FG}", 0},
        {"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}x", 0},
        {"", 0},
    };
    for (const Case& c : cases) {
        std::string text = c.id;
        EXPECT_EQ(CAppInfoBase::DecodeProfileID(text) != 0, c.valid != 0) << c.id;
    }
}

TEST_F(VeltoraFixture, EachErrorSetterReplacesThePendingError)
{
    CVeltoraBase veltora(&info, nullptr, nullptr, dataFolder.c_str());
    veltora.SetError(VT_SERVER_ERROR, 17);
    veltora.SetErrorString(VT_CONNECTION_ERROR, "lost");
    EXPECT_EQ(veltora.GetErrorKind(), VT_CONNECTION_ERROR);
    EXPECT_EQ(veltora.GetErrorCode(), 0);
    EXPECT_EQ(veltora.GetErrorText(), "lost");
    veltora.SetError(VT_GENERAL_ERROR, 2008);
    EXPECT_EQ(veltora.GetErrorCode(), 2008);
    EXPECT_EQ(veltora.GetErrorText(), "");
    veltora.ClearLastError();
    EXPECT_EQ(veltora.GetErrorKind(), VT_OK);
    EXPECT_EQ(veltora.GetErrorCode(), 0);
}

TEST_F(VeltoraFixture, TheStaticPagesRootEndsInTheSeparatorWhenTheLanguageFails)
{
    CAppInfoBase noLanguage;
    CVeltoraBase without(&noLanguage, nullptr, nullptr, dataFolder.c_str());
    EXPECT_EQ(without.GetStaticPagesRoot(), dataFolder + "/");
    info.language = "CHT";
    CVeltoraBase with(&info, nullptr, nullptr, dataFolder.c_str());
    EXPECT_EQ(with.GetStaticPagesRoot(), dataFolder + "/CHT");
}

TEST_F(VeltoraFixture, TheStaticPageTableIsLoadedAtConstruction)
{
    info.language = "EN";
    const std::string root = files::Join(dataFolder, "EN");
    const std::string table = files::Join(root, "StaticDefault.dat");
    ASSERT_EQ(files::CreateFolders(root), ERROR_SUCCESS);
    {
        CVeltoraBase veltora(&info, nullptr, nullptr, dataFolder.c_str());
        const std::map<int, std::string> expected = {
            {-1, root + "/StaticPages/chose_not_to_connect.htm"},
            {0, root + "/StaticPages/cannot_connect.htm"},
        };
        EXPECT_EQ(veltora.GetStaticPageTable(), expected);
    }
    std::string text;
    ASSERT_EQ(files::ReadWholeFile(table, &text), ERROR_SUCCESS);
    EXPECT_EQ(text, "-00001" + root + "/StaticPages/chose_not_to_connect.htm\n000000" + root +
                        "/StaticPages/cannot_connect.htm\n");

    ASSERT_EQ(files::AtomicWriteFile(table, "000005/a.htm\n000005/b.htm\n-00002/c.htm\nnot a number\n000007/d.htm\n"),
              ERROR_SUCCESS);
    CVeltoraBase veltora(&info, nullptr, nullptr, dataFolder.c_str());
    const std::map<int, std::string> expected = {{5, "/a.htm"}, {7, "/d.htm"}};
    EXPECT_EQ(veltora.GetStaticPageTable(), expected);
}

TEST_F(VeltoraFixture, TheAuthenticationTextIsAMachineSettingWithABuiltInDefault)
{
    const std::string builtIn = VeltoraAuthentication();
    ASSERT_EQ(builtIn.size(), 38u);
    EXPECT_EQ(builtIn.front(), '{');
    EXPECT_EQ(builtIn.back(), '}');
    {
        RegKey machine;
        machine.CreateWriteKey(HKEY_LOCAL_MACHINE, kProductKey);
        machine.WriteString("VeltoraAuthentication", "{11111111-2222-3333-4444-555555555555}");
    }
    CVeltoraBase veltora(&info, nullptr, nullptr, dataFolder.c_str());
    EXPECT_EQ(veltora.GetAuthentication(), "{11111111-2222-3333-4444-555555555555}");
}

TEST_F(VeltoraFixture, CopiesTakeTheStateButNoHandles)
{
    CVeltoraBase veltora(&info, "https://a.invalid/", "http://a.invalid/", dataFolder.c_str());
    veltora.SetHasConnected(1);
    veltora.SetLastStatus(4);
    veltora.SetError(VT_SERVER_ERROR, 9);
    auto copy = std::make_unique<CVeltoraBase>(veltora);
    EXPECT_EQ(copy->GetHasConnected(), 1);
    EXPECT_EQ(copy->GetLastStatus(), 4);
    EXPECT_EQ(copy->GetErrorCode(), 9);
    EXPECT_EQ(copy->GetHTTPSServer(), "https://a.invalid/");
    EXPECT_EQ(copy->GetStaticPageTable(), veltora.GetStaticPageTable());
    copy.reset(); // the original keeps working after its copy is gone
    CVeltoraBase other(&info, nullptr, nullptr, dataFolder.c_str());
    other = veltora;
    EXPECT_EQ(other.GetHTTPServer(), "http://a.invalid/");
}

} // namespace

// The project file type registered for the user as the desktop's own tools read it.

#include "printlayout/host/FileTypeRegistration.h"

#include "platform/files/AtomicFile.h"
#include "platform/shell/Associations.h"
#include "platform/shell/Shell.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace tessaline {
namespace {

std::string DataHome()
{
    return std::getenv("XDG_DATA_HOME");
}

std::string EntryPath()
{
    return DataHome() + "/applications/" + kProjectDesktopId;
}

std::string MimePackage()
{
    return DataHome() + "/mime/packages/application-x-plp.xml";
}

class FileTypeRegistration : public ::testing::Test {
protected:
    void TearDown() override
    {
        std::filesystem::remove_all(DataHome() + "/applications");
        std::filesystem::remove_all(DataHome() + "/mime");
    }
};

TEST_F(FileTypeRegistration, InstallMakesAValidEntryTheTypesDefault)
{
    ASSERT_EQ(InstallProjectFileType("/opt/My Tessaline/"), ERROR_SUCCESS);
    const testsupport::ToolAnswer valid = testsupport::RunToolAnswer({"desktop-file-validate", EntryPath()});
    EXPECT_EQ(valid.status, 0) << valid.output;
    EXPECT_EQ(shell::UserApplicationEntryValue(kProjectDesktopId, "Exec"), "\"/opt/My Tessaline/Tessaline31\" %F");
    EXPECT_EQ(shell::UserApplicationEntryValue(kProjectDesktopId, "Icon"), "/opt/My Tessaline/Tessaline31.png");
    const testsupport::ToolAnswer query =
        testsupport::RunToolAnswer({"xdg-mime", "query", "default", kProjectMimeType});
    EXPECT_EQ(query.output, std::string(kProjectDesktopId) + "\n");
    EXPECT_TRUE(std::filesystem::exists(MimePackage()));
}

TEST_F(FileTypeRegistration, AnIconWithAPlaceholderStays)
{
    ASSERT_EQ(shell::WriteApplicationEntry(kProjectDesktopId, "Old", "/old/Tessaline31", {kProjectMimeType},
                                           "/old/icons/%1.png"),
              ERROR_SUCCESS);
    ASSERT_EQ(InstallProjectFileType("/opt/t"), ERROR_SUCCESS);
    EXPECT_EQ(shell::UserApplicationEntryValue(kProjectDesktopId, "Icon"), "/old/icons/%1.png");
    EXPECT_EQ(shell::UserApplicationEntryValue(kProjectDesktopId, "Exec"), "\"/opt/t/Tessaline31\" %F");
}

TEST_F(FileTypeRegistration, UninstallRemovesOnlyTheEntry)
{
    ASSERT_EQ(InstallProjectFileType("/opt/t"), ERROR_SUCCESS);
    // Another program's entry whose name starts the same way stays.
    ASSERT_EQ(shell::WriteApplicationEntry("Tessaline.PLP.Viewer.desktop", "Viewer", "/v", {kProjectMimeType}),
              ERROR_SUCCESS);
    ASSERT_EQ(UninstallProjectFileType(), ERROR_SUCCESS);
    EXPECT_FALSE(std::filesystem::exists(EntryPath()));
    EXPECT_TRUE(std::filesystem::exists(DataHome() + "/applications/Tessaline.PLP.Viewer.desktop"));
    EXPECT_TRUE(std::filesystem::exists(MimePackage()));
    EXPECT_EQ(shell::DefaultApplicationFor(kProjectMimeType), kProjectDesktopId);
}

TEST_F(FileTypeRegistration, InstallWithoutAFolderWritesNothing)
{
    EXPECT_EQ(InstallProjectFileType(""), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(std::filesystem::exists(EntryPath()));
}

} // namespace
} // namespace tessaline

// The camera family through the manager, over the test camera plug-ins: devices found by model
// name, connecting and listing, thumbnails checked against their bytes, copies that stay in
// their folder and never overwrite, and deleting offered only by a plug-in that can.

#include "core/RegKey.h"
#include "plugins/host/CameraPlugIn.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Module(const char* name)
{
    return std::string(LUMVEX_TEST_PLUGIN_DIR) + "/" + name + ".zpm";
}

class CameraPlugIns : public ::testing::Test {
protected:
    void SetUp() override
    {
        modules_ = {Module("DC_Camera"), Module("DC_NoDelete"), Module("DC_Empty")};
        manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(),
                                                  {modules_[0].c_str(), modules_[1].c_str(), modules_[2].c_str()});
        ASSERT_TRUE(manager_);
        manager_->ScanFolders(LVX_FAMILY_CAMERA);
        Table<DC_PlugIn> cameras;
        manager_->GetCameraPlugIns(cameras);
        ASSERT_EQ(cameras.GetCount(), 3);
    }

    DC_PlugIn* Named(const std::string& fileName)
    {
        Table<DC_PlugIn> cameras;
        manager_->GetCameraPlugIns(cameras);
        for (std::int32_t i = 0; i < cameras.GetCount(); ++i)
            if (cameras[i]->GetFileName() == fileName)
                return cameras[i];
        ADD_FAILURE() << "no camera plug-in " << fileName;
        return nullptr;
    }

    testsupport::TempDir plugIns_;
    testsupport::TempDir journal_;
    testsupport::TempDir folder_;
    std::vector<std::string> modules_;
    std::unique_ptr<PlugInManager> manager_;
};

TEST_F(CameraPlugIns, FindsTheFirstEnabledPlugInOfAModel)
{
    int index = -1;
    DC_PlugIn* found = manager_->FindCameraPlugIn("lumvex SECOND camera", &index);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetFileName(), "DC_Camera.zpm");
    EXPECT_EQ(index, 1);
    // Disabled, the next plug-in in table order with the model answers.
    found->SetEnabled(false);
    found = manager_->FindCameraPlugIn("Lumvex Test Camera", &index);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->GetFileName(), "DC_Empty.zpm");
    EXPECT_EQ(index, 0);
    EXPECT_EQ(manager_->FindCameraPlugIn("Other Camera", &index), nullptr);

    // The description comes back from the info cache at the next start.
    manager_->WriteInfoCaches(LVX_FAMILY_CAMERA);
    manager_.reset();
    auto again = std::make_unique<PlugInManager>();
    again->SetJournalFolder(journal_.path());
    PlugInHostRecord host;
    host.companyName = "Qor Systems";
    host.productName = "Lumvex";
    ASSERT_TRUE(again->Init(host));
    again->BeginUnattended();
    again->ScanFolders(LVX_FAMILY_CAMERA);
    found = again->FindCameraPlugIn("Lumvex Second Camera", &index);
    ASSERT_TRUE(found);
    EXPECT_FALSE(found->IsLoaded());
    EXPECT_EQ(found->GetFileName(), "DC_Empty.zpm");
}

TEST_F(CameraPlugIns, ConnectsListsAndCopiesInsideTheFolder)
{
    DC_PlugIn* camera = Named("DC_Camera.zpm");
    LONG rc = 1;
    auto connection = CameraConnection::Connect(*camera, 0, nullptr, &rc);
    ASSERT_TRUE(connection);
    EXPECT_EQ(rc, 0);
    ASSERT_EQ(connection->Files().size(), 3u);
    EXPECT_TRUE(connection->CanDelete());

    std::vector<std::uint8_t> dib;
    EXPECT_TRUE(connection->GetThumbnail(0, &dib));
    EXPECT_EQ(dib.size(), 56u);
    // A header that claims more than the bytes hold gives no thumbnail.
    EXPECT_FALSE(connection->GetThumbnail(1, &dib));
    EXPECT_FALSE(connection->GetThumbnail(2, &dib));

    const std::string into = folder_.file("in");
    fs::create_directory(into);
    std::vector<std::string> written;
    for (std::size_t i = 0; i < connection->Files().size(); ++i) {
        std::string path;
        EXPECT_EQ(connection->CopyTo(i, into, nullptr, nullptr, &path), 0) << connection->Files()[i].name;
        written.push_back(fs::path(path).filename().string());
        EXPECT_EQ(fs::path(path).parent_path(), fs::path(into));
        EXPECT_EQ(testsupport::ReadFile(path), "bytes of " + connection->Files()[i].name);
    }
    EXPECT_EQ(written, (std::vector<std::string>{"IMG_0001.JPG", "evil.jpg", "evil2.jpg"}));
    // Nothing arrived beside the folder.
    std::vector<std::string> around;
    for (const auto& entry : fs::directory_iterator(folder_.path()))
        around.push_back(entry.path().filename().string());
    EXPECT_EQ(around, std::vector<std::string>{"in"});

    // A file of the name already there is kept: the copy fails.
    std::ofstream(into + "/IMG_0001.JPG", std::ios::trunc) << "mine";
    std::string path;
    EXPECT_NE(connection->CopyTo(0, into, nullptr, nullptr, &path), 0);
    EXPECT_EQ(testsupport::ReadFile(into + "/IMG_0001.JPG"), "mine");
    // Nor through a link to somewhere else.
    fs::remove(into + "/evil.jpg");
    fs::create_symlink(folder_.file("outside.jpg"), into + "/evil.jpg");
    EXPECT_NE(connection->CopyTo(1, into, nullptr, nullptr, &path), 0);
    EXPECT_FALSE(fs::exists(folder_.file("outside.jpg")));

    // The user cancelling in the progress callback fails the copy.
    fs::remove(into + "/evil2.jpg");
    auto cancel = [](void*, int32_t, int32_t) -> int32_t { return 0; };
    EXPECT_EQ(connection->CopyTo(2, into, cancel, nullptr, &path), CameraConnection::kCancelled);
    EXPECT_FALSE(fs::exists(into + "/evil2.jpg"));
    EXPECT_EQ(connection->Delete(0), 0);
}

TEST_F(CameraPlugIns, EmptyDevicesAndPlugInsThatCannotDelete)
{
    LONG rc = 1;
    auto empty = CameraConnection::Connect(*Named("DC_Empty.zpm"), 0, nullptr, &rc);
    ASSERT_TRUE(empty);
    EXPECT_EQ(rc, 0);
    EXPECT_TRUE(empty->Files().empty());
    std::string path;
    EXPECT_NE(empty->CopyTo(0, folder_.path(), nullptr, nullptr, &path), 0);

    auto noDelete = CameraConnection::Connect(*Named("DC_NoDelete.zpm"), 0, nullptr, &rc);
    ASSERT_TRUE(noDelete);
    EXPECT_FALSE(noDelete->CanDelete());
    EXPECT_EQ(noDelete->Delete(0), LVX_DCP_NOT_IMPLEMENTED);

    // The plug-in's own refusal comes back; a disabled one answers -7.
    EXPECT_EQ(CameraConnection::Connect(*Named("DC_Camera.zpm"), 1, nullptr, &rc), nullptr);
    EXPECT_EQ(rc, -1000);
    Named("DC_Camera.zpm")->SetEnabled(false);
    EXPECT_EQ(CameraConnection::Connect(*Named("DC_Camera.zpm"), 0, nullptr, &rc), nullptr);
    EXPECT_EQ(rc, LVX_DCP_DISABLED);
}

TEST(CameraNames, PlainNames)
{
    struct Case {
        const char* name;
        const char* plain;
    } cases[] = {{"IMG_0001.JPG", "IMG_0001.JPG"}, {"DCIM/100/a.jpg", "a.jpg"}, {"..\\..\\x.jpg", "x.jpg"},
                 {"/etc/passwd", "passwd"},        {"..", ""},                  {"a/", ""},
                 {"bad\nname", ""}};
    for (const Case& c : cases)
        EXPECT_EQ(CameraConnection::PlainName(c.name), c.plain) << c.name;
}

} // namespace

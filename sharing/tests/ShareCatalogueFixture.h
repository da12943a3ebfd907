#pragma once
// What the share wizard's and the share commands' tests stand on: a real catalogue in a private
// folder holding one picture in "Summer" on a known volume, the data manager's context over it,
// the server installed as a fake service, and every message box answered and its text kept.
// The photo server's settings go back to their defaults at the end. The volume the pictures lie
// on is made as the other sharing tests make theirs (TestVolume).

#include "core/ThreadLib.h"
#include "datamanager/DataManagerContext.h"
#include "datamanager/testing/PictureCatalogue.h"
#include "model/testing/TestContext.h"
#include "platform/service/testing/FakeServices.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "sharing/PhotoServerSettings.h"
#include "sharing/ShareModel.h"
#include "sharing/ShareNames.h"
#include "testsupport/TempDir.h"

#include <QMessageBox>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace sharingtest {

// A volume the tests' catalogue pictures lie on, rooted at the folder.
inline files::VolumeInfo TestVolume(const std::string& root, DWORD serial = 0x5EED0001)
{
    files::VolumeInfo volume;
    volume.root = root;
    volume.device = "/dev/test1";
    volume.fsType = "ext4";
    volume.serial = serial;
    return volume;
}

class ShareCatalogueFixture : public ::testing::Test {
protected:
    // folderName: the private folder's name, after the suite.
    explicit ShareCatalogueFixture(const char* folderName) : modelScope(&plugIns), folder(folderName)
    {
        uitest::TestApplication();
    }

    void SetUp() override
    {
        openedThreads = ThreadLib::Initialize() != 0;
        ASSERT_TRUE(catalogue.Open());
        summer =
            std::filesystem::path(catalogue.AddPicture("Summer/a.jpg", dmtest::Day(2004, 7, 1))).parent_path().string();
        volumes.AddVolume(TestVolume(summer.substr(0, summer.rfind('/'))));
        context = std::make_unique<DataManager::CDataManagerContext>(catalogue.Folder(), "", &protocols);
        server = &services.Add(kShareServiceName);
        SetMessageBoxHook([this](QMessageBox& box) {
            messages.push_back(box.text().toStdString());
            return answer;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        SavePhotoServerSettings(PhotoServerSettings());
        if (context)
            context->Shutdown();
        context.reset();
        catalogue.Close();
        if (openedThreads)
            ThreadLib::Shutdown();
    }

    int ShareCount()
    {
        CollectionClass<CDBShareDefinitionRec> shares;
        EXPECT_TRUE(ShareModel(context.get()).GetShareList(&shares));
        return shares.GetCount();
    }
    // The settings as stored.
    static PhotoServerSettings Stored()
    {
        PhotoServerSettings stored;
        LoadPhotoServerSettings(stored);
        return stored;
    }

    modeltest::TestPlugIns plugIns;
    modeltest::FolderModelScope modelScope;
    modeltest::TestVolumes volumes;
    modeltest::VolumesScope volumesScope{&volumes};
    testsupport::TempDir folder;
    dmtest::PictureCatalogue catalogue{folder.path()};
    CLocalProtocols protocols{catalogue.manager, catalogue.queue};
    std::unique_ptr<DataManager::CDataManagerContext> context;
    service::FakeServices services;
    service::FakeServices::Service* server = nullptr;
    std::string summer;
    bool openedThreads = false;
    // What each message box answers, and the texts of those shown.
    int answer = IDOK;
    std::vector<std::string> messages;
};

} // namespace sharingtest

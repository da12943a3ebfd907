#pragma once
// What the panes' fixtures share: the test application, the options from their defaults, and
// the folder model over the standard picture plug-in and the Netpbm decoder (or the modules a
// fixture names), loaded from a plug-in folder and journal of the test's own, on the test's
// volumes.

#include "core/Options.h"
#include "core/RegKey.h"
#include "core/ThreadLib.h"
#include "model/testing/TestContext.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <utility>

namespace panestest {

class FolderModelTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        uitest::TestApplication();
        ThreadLib::Initialize();
    }

    // The model knows the decoders' formats: (extension, format flags). The manager loads the
    // modules (file paths).
    void StartModel(std::initializer_list<std::pair<const char*, DWORD>> formats,
                    std::initializer_list<const char*> modules = {LUMVEX_NETPBM_MODULE, LUMVEX_QORSTD_MODULE})
    {
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kOptionsKeyPath);
        manager_ = plugintest::StartPlugInManager(plugInFolder_.path(), journal_.path(), modules);
        ASSERT_TRUE(manager_);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        plugIns_ = std::make_unique<modeltest::TestPlugIns>(manager_.get());
        for (const auto& [extension, flags] : formats)
            plugIns_->AddDecoderFormat(extension, flags);
        volumesScope_ = std::make_unique<modeltest::VolumesScope>(&volumes_);
        model_ = std::make_unique<modeltest::FolderModelScope>(plugIns_.get());
    }

    // After whatever the test made over the model.
    void TearDown() override
    {
        model_.reset();
        volumesScope_.reset();
        plugIns_.reset();
        manager_.reset();
    }

    testsupport::TempDir plugInFolder_{"lumvex-panes-plugins"}, journal_{"lumvex-panes-journal"};
    std::unique_ptr<PlugInManager> manager_;
    std::unique_ptr<modeltest::TestPlugIns> plugIns_;
    modeltest::TestVolumes volumes_;
    std::unique_ptr<modeltest::VolumesScope> volumesScope_;
    std::unique_ptr<modeltest::FolderModelScope> model_;
};

} // namespace panestest

#pragma once
// The album wizard's fixture: the folder model over the standard picture plug-in (so pictures
// have real page counts), a browser whose selection the test sets, message boxes recorded and
// answered OK, and a folder of pictures drawn for the test.

#include "browser/testing/RecordingBrowser.h"
#include "browser/testing/ScriptedProducer.h"
#include "core/ThreadLib.h"
#include "creators/album/CorvantineListBox.h"
#include "creators/album/QuivoFileList.h"
#include "creators/album/wizard/CorvantinePages.h"
#include "creators/album/wizard/CorvantineSettings.h"
#include "model/VirtualFolder.h"
#include "model/testing/TestContext.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QCoreApplication>
#include <QImage>
#include <QMessageBox>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace wizardtest {

class SelectionBrowser : public browsertest::RecordingBrowser {
public:
    using RecordingBrowser::RecordingBrowser;
    void GetEntries(int kind, CDirRefTable& entries, int) override
    {
        for (const DirEntryRefCountPtr& entry : selection[kind])
            entries.Add(entry);
    }
    std::map<int, std::vector<DirEntryRefCountPtr>> selection;
};

class WizardTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        uitest::TestApplication();
        ThreadLib::Initialize();
    }
    void SetUp() override
    {
        manager_ = plugintest::StartPlugInManager(plugInDir_.path(), journalDir_.path(), {LUMVEX_QORSTD_MODULE});
        ASSERT_TRUE(manager_);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        plugIns_ = std::make_unique<modeltest::TestPlugIns>(manager_.get());
        for (const char* extension : {"png", "bmp", "tif"})
            plugIns_->AddDecoderFormat(extension, 4);
        volumesScope_ = std::make_unique<modeltest::VolumesScope>(&volumes_);
        model_ = std::make_unique<modeltest::FolderModelScope>(plugIns_.get());
        context_ = std::make_unique<browsertest::ProducerContext>();
        browser_ = std::make_unique<SelectionBrowser>(context_.get());
        SetMessageBoxHook([this](QMessageBox& box) {
            messages_.push_back(box.text().toStdString());
            return int(IDOK);
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        browser_.reset();
        context_.reset();
        model_.reset();
        volumesScope_.reset();
        plugIns_.reset();
        manager_.reset();
    }

    // A small picture of one colour at the path below the test's folder.
    std::string Picture(const std::string& name, QColor colour = Qt::darkCyan)
    {
        const std::string path = dir_.file(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        QImage image(48, 36, QImage::Format_RGB32);
        image.fill(colour);
        EXPECT_TRUE(image.save(QString::fromStdString(path)));
        return path;
    }
    std::string TextFile(const std::string& name)
    {
        const std::string path = dir_.file(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << "not a picture";
        return path;
    }
    DirEntryRefCountPtr Entry(const std::string& path) { return context_->GetEntry(path); }
    void Select(const std::vector<std::string>& paths, int source = 0)
    {
        for (const std::string& path : paths)
            browser_->selection[source].push_back(Entry(path));
    }
    std::unique_ptr<CCorvantineWizard> Open()
    {
        auto wizard = std::make_unique<CCorvantineWizard>(browser_.get(), nullptr);
        wizard->OnInitDialog();
        uitest::RunPending();
        return wizard;
    }
    static void Next(CCorvantineWizard& wizard)
    {
        wizard.PressNext();
        uitest::RunPending();
    }
    static void Back(CCorvantineWizard& wizard)
    {
        wizard.PressBack();
        uitest::RunPending();
    }
    static std::vector<std::string> Listed(CCorvantineWizard& wizard)
    {
        std::vector<std::string> names;
        CDirRefTable entries;
        if (CQuivoFileList* list = wizard.FilesPage().List())
            list->CopyEntries(entries);
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            names.push_back(entries[i]->GetName());
        return names;
    }
    static std::vector<std::string> AlbumNames(CCorvantineWizard& wizard)
    {
        std::vector<std::string> names;
        CorvantineFileTable& album = wizard.GetAlbumFiles();
        for (std::int32_t i = 0; i < album.GetCount(); ++i)
            names.push_back(album[i]->entry->GetName());
        return names;
    }
    static std::vector<PropertyPage*> Pages(CCorvantineWizard& wizard)
    {
        std::vector<PropertyPage*> pages;
        for (int i = 0; i < wizard.PageCount(); ++i)
            pages.push_back(wizard.Page(i));
        return pages;
    }

    testsupport::TempDir dir_{"lumvex-corvantine"};
    testsupport::TempDir plugInDir_{"lumvex-corvantine-plugins"};
    testsupport::TempDir journalDir_{"lumvex-corvantine-journal"};
    std::unique_ptr<PlugInManager> manager_;
    std::unique_ptr<modeltest::TestPlugIns> plugIns_;
    modeltest::TestVolumes volumes_;
    std::unique_ptr<modeltest::VolumesScope> volumesScope_;
    std::unique_ptr<modeltest::FolderModelScope> model_;
    std::unique_ptr<browsertest::ProducerContext> context_;
    std::unique_ptr<SelectionBrowser> browser_;
    std::vector<std::string> messages_;
};

} // namespace wizardtest

#pragma once
// The PDF wizard's fixture: the folder model over the standard picture plug-in (so pictures
// decode, TIFF pages included, and JPEG files are written), message boxes recorded and
// answered by a script, and a folder of pictures drawn for the test.

#include "browser/testing/RecordingBrowser.h"
#include "browser/testing/ScriptedProducer.h"
#include "core/ThreadLib.h"
#include "creators/pdf/wizard/PDFPages.h"
#include "model/VirtualFolder.h"
#include "model/testing/TestContext.h"
#include "platform/shell/Shell.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QMessageBox>

#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pdfwizardtest {

class SelectionBrowser : public browsertest::RecordingBrowser {
public:
    using RecordingBrowser::RecordingBrowser;
    void GetEntries(int kind, CDirRefTable& entries, int) override
    {
        for (const DirEntryRefCountPtr& entry : selection)
            entries.Add(entry);
    }
    std::vector<DirEntryRefCountPtr> selection;
};

class PdfWizardTest : public ::testing::Test {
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
        // Still pictures carry neither the video (4) nor the sound (8) flag.
        for (const char* extension : {"png", "bmp", "tif", "jpg"})
            plugIns_->AddDecoderFormat(extension, 0);
        plugIns_->AddDecoderFormat("mp4", 4);
        volumesScope_ = std::make_unique<modeltest::VolumesScope>(&volumes_);
        model_ = std::make_unique<modeltest::FolderModelScope>(plugIns_.get());
        context_ = std::make_unique<browsertest::ProducerContext>();
        browser_ = std::make_unique<SelectionBrowser>(context_.get());
        SetMessageBoxHook([this](QMessageBox& box) {
            messages_.push_back(box.text().toStdString());
            if (answers_.empty())
                return int(IDOK);
            const int answer = answers_.front();
            answers_.pop_front();
            return answer;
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

    std::string Picture(const std::string& name, QColor colour = Qt::darkCyan, QImage::Format format = QImage::Format_RGB32)
    {
        const std::string path = dir_.file(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        QImage image(48, 36, QImage::Format_RGB32);
        image.fill(colour);
        if (format != QImage::Format_RGB32)
            image = image.convertToFormat(format);
        EXPECT_TRUE(image.save(QString::fromStdString(path)));
        return path;
    }
    std::string ThreePageTiff(const std::string& name)
    {
        const std::string page = Picture("page.png");
        const std::string tiff = dir_.file(name);
        testsupport::RunTool({"convert", page, page, page, tiff}, "", dir_.file("convert.out"));
        std::filesystem::remove(page);
        return tiff;
    }
    std::string TextFile(const std::string& name)
    {
        const std::string path = dir_.file(name);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path) << "not a picture";
        return path;
    }
    DirEntryRefCountPtr Entry(const std::string& path) { return context_->GetEntry(path); }

    std::unique_ptr<PDFWizard> Open()
    {
        auto wizard = std::make_unique<PDFWizard>(browser_.get(), nullptr);
        wizard->OnInitDialog();
        uitest::RunPending();
        return wizard;
    }
    // The pictures, each with its transition identifier, straight into the wizard's table.
    static void SetPictures(PDFWizard& wizard, const std::vector<std::pair<DirEntryRefCountPtr, int>>& pictures)
    {
        std::vector<CCorvantineFile*> files;
        for (const auto& [entry, transition] : pictures) {
            auto* file = new CCorvantineFile;
            file->entry = entry;
            file->transition = transition;
            files.push_back(file);
        }
        wizard.TakePictures(files);
    }
    // The files of the folder, by name.
    static std::vector<std::string> FilesIn(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& item : std::filesystem::directory_iterator(folder))
            names.push_back(item.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    static std::vector<std::string> TemporaryJpegs()
    {
        std::vector<std::string> names;
        const std::string temp = shell::GetSpecialFolder(shell::SpecialFolder::Temp);
        if (!std::filesystem::is_directory(temp))
            return names;
        for (const auto& item : std::filesystem::directory_iterator(temp)) {
            const std::string name = item.path().filename().string();
            if (name.rfind("PDF", 0) == 0 && item.path().extension() == ".jpg")
                names.push_back(name);
        }
        return names;
    }
    // qpdf and pdfinfo both take the file.
    void CheckWithTools(const std::string& pdf)
    {
        const testsupport::ToolAnswer qpdf = testsupport::RunToolAnswer({"qpdf", "--check", pdf});
        EXPECT_EQ(qpdf.status, 0) << qpdf.output;
        const testsupport::ToolAnswer info = testsupport::RunToolAnswer({"pdfinfo", pdf});
        EXPECT_EQ(info.status, 0) << info.output;
    }

    testsupport::TempDir dir_{"lumvex-pdfwizard"};
    testsupport::TempDir out_{"lumvex-pdfwizard-out"};
    testsupport::TempDir plugInDir_{"lumvex-pdfwizard-plugins"};
    testsupport::TempDir journalDir_{"lumvex-pdfwizard-journal"};
    std::unique_ptr<PlugInManager> manager_;
    std::unique_ptr<modeltest::TestPlugIns> plugIns_;
    modeltest::TestVolumes volumes_;
    std::unique_ptr<modeltest::VolumesScope> volumesScope_;
    std::unique_ptr<modeltest::FolderModelScope> model_;
    std::unique_ptr<browsertest::ProducerContext> context_;
    std::unique_ptr<SelectionBrowser> browser_;
    std::vector<std::string> messages_;
    std::deque<int> answers_;
};

} // namespace pdfwizardtest

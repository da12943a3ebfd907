#pragma once
// The fixture of the folder model's tests: the model started with plug-in answers from
// tables (JPEG and PNG still pictures, AVI media, ZIP archives), volumes from a table (every
// path on one local volume "/" unless a test adds more), a test context and a temporary
// folder.

#include "model/DirEntry.h"
#include "model/FolderFactory.h"
#include "model/VirtualFolder.h"
#include "model/testing/TestContext.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        plugIns_.AddDecoderFormat("jpg", 4);
        plugIns_.AddDecoderFormat("png", 4);
        plugIns_.AddDecoderFormat("avi", 8);
        plugIns_.ClaimArchive("zip");
        volumesScope_ = std::make_unique<modeltest::VolumesScope>(&volumes_);
        model_ = std::make_unique<modeltest::FolderModelScope>(&plugIns_);
        context_ = std::make_unique<modeltest::TestDataManagerContext>();
    }
    void TearDown() override
    {
        context_.reset();
        model_.reset();
        volumesScope_.reset();
    }

    std::string Path(const std::string& name) const { return dir_.file(name); }
    // Writes a file below the temporary folder and answers its path.
    std::string WriteFile(const std::string& name, const std::string& text = "data") const
    {
        std::ofstream(Path(name), std::ios::binary) << text;
        return Path(name);
    }
    RefCountPtr<CVirtualFolder> Folder(const std::string& path, RefCountPtr<CVirtualFolder> parent = {},
                                       int verifyDisc = 0)
    {
        RefCountPtr<CVirtualFolder> folder;
        GetFolderForPath(folder, path, nullptr, context_.get(), parent, verifyDisc);
        return folder;
    }
    modeltest::TestDataManagerContext& Context() { return *context_; }
    std::int64_t BrowsedFolderID(CDirEntry& entry) { return context_->BrowsedFolderID(&entry); }
    std::int64_t BrowsedFolderID(const DirEntryRefCountPtr& entry) { return context_->BrowsedFolderID(entry); }

    modeltest::TestPlugIns plugIns_;
    modeltest::TestVolumes volumes_;
    testsupport::TempDir dir_{"lumvex-model"};

private:
    std::unique_ptr<modeltest::VolumesScope> volumesScope_;
    std::unique_ptr<modeltest::FolderModelScope> model_;
    std::unique_ptr<modeltest::TestDataManagerContext> context_;
};

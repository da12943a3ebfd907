#pragma once
// The acquire wizard's test fixture: the folder model over a test context and a recording
// browser, drives the test names (a fixed disk, a card, a CD), still-image devices the test
// scripts (a camera, a scanner whose dialog the test answers), and a sheet shown without its
// modal loop so that tests press its buttons.

#include "acquire/wizard/AcquirePages.h"
#include "browser/testing/RecordingBrowser.h"
#include "core/Options.h"
#include "core/OptionsFeatures.h"
#include "core/ThreadLib.h"
#include "model/DiscSources.h"
#include "model/testing/TestContext.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace acquirewizardtest {

// A still-image device whose files are the test's: a camera, or a scanner whose dialog
// answers as the test says.
class ScriptedDevice : public stillimage::Device {
public:
    struct File {
        std::string name;
        std::string contents;
    };
    ScriptedDevice(std::uint32_t type, std::vector<File> files, bool dialogAccepts = true)
        : Device("scripted"), type_(type), files_(std::move(files)), dialogAccepts_(dialogAccepts)
    {
    }
    std::uint32_t GetDeviceType() override { return type_; }
    bool EnumerateChildren(const stillimage::ItemPtr& parent, std::vector<stillimage::ItemPtr>* children) override
    {
        for (std::size_t i = 0; !parent && type_ != stillimage::kScannerDevice && i < files_.size(); ++i)
            children->push_back(Make(i));
        return true;
    }
    bool ReadProperties(const stillimage::ItemPtr& item, const std::vector<int>& ids,
                        std::vector<stillimage::PropertyValue>* values) override
    {
        const File& file = files_[std::stoul(item->name)];
        values->clear();
        for (int id : ids) {
            switch (id) {
            case stillimage::kItemName:
                values->push_back(file.name);
                break;
            case stillimage::kItemSize:
                values->push_back(std::int32_t(file.contents.size()));
                break;
            case stillimage::kAccessRights:
                values->push_back(std::uint32_t(stillimage::kAccessRead));
                break;
            default:
                values->push_back({});
            }
        }
        return true;
    }
    int Transfer(const stillimage::ItemPtr& item, const std::string& path,
                 const stillimage::TransferProgress& progress) override
    {
        const std::string& contents = files_[std::stoul(item->name)].contents;
        if (std::filesystem::exists(path))
            return -1;
        std::ofstream(path, std::ios::binary) << contents;
        if (progress)
            progress(contents.size(), contents.size());
        return 0;
    }
    bool DeleteItem(const stillimage::ItemPtr&) override { return false; }
    bool ShowDeviceDialog(QWidget*, std::vector<stillimage::ItemPtr>* items) override
    {
        ++dialogs;
        for (std::size_t i = 0; dialogAccepts_ && i < files_.size(); ++i)
            items->push_back(Make(i));
        return dialogAccepts_;
    }
    int dialogs = 0;

private:
    static stillimage::ItemPtr Make(std::size_t i)
    {
        return std::make_shared<stillimage::Item>(stillimage::Item{stillimage::kItemFile, "/", std::to_string(i), {}});
    }
    std::uint32_t type_;
    std::vector<File> files_;
    bool dialogAccepts_;
};

// The still-image devices the test lists; each open makes the device its maker gives.
class TestStillImage : public StillImageDevices {
public:
    using Maker = std::function<std::unique_ptr<stillimage::Device>()>;
    bool Available() override { return available; }
    std::vector<stillimage::DeviceInfo> ListDevices() override
    {
        std::vector<stillimage::DeviceInfo> out;
        for (const auto& [id, maker] : makers)
            out.push_back({id, "Device " + id, 0});
        return out;
    }
    std::unique_ptr<stillimage::Device> OpenDevice(const std::string& id) override
    {
        const auto found = makers.find(id);
        return found == makers.end() ? nullptr : found->second();
    }
    bool available = true;
    std::map<std::string, Maker> makers;
};

// Drives as the test describes them: mount points with their kind, label and serial.
class TestDrives : public DiscVolumes {
public:
    bool GetVolume(const std::string& root, files::VolumeInfo* info) override
    {
        const auto found = drives.find(root);
        if (found == drives.end())
            return false;
        *info = found->second;
        return true;
    }
    std::vector<std::string> ListDriveRoots() override
    {
        std::vector<std::string> roots;
        for (const auto& [root, info] : drives)
            roots.push_back(root);
        return roots;
    }
    // The space of a drive as the test gives it; the system's where none is given.
    bool GetFreeBytes(const std::string& root, std::uint64_t* free) override
    {
        const auto found = space.find(root);
        if (found == space.end())
            return DiscVolumes::GetFreeBytes(root, free);
        *free = found->second.first;
        return true;
    }
    bool GetTotalBytes(const std::string& root, std::uint64_t* total) override
    {
        const auto found = space.find(root);
        if (found == space.end())
            return DiscVolumes::GetTotalBytes(root, total);
        *total = found->second.second;
        return true;
    }
    std::map<std::string, std::pair<std::uint64_t, std::uint64_t>> space; // free, total
    void Add(const std::string& root, bool removable, bool optical, DWORD serial, const std::string& label = "")
    {
        files::VolumeInfo info;
        info.root = root;
        info.removable = removable;
        info.optical = optical;
        info.serial = serial;
        info.label = label;
        drives[root] = info;
    }
    std::map<std::string, files::VolumeInfo> drives;
};

// A small tmpfs mounted over a private folder for one test (read-only, or of a given size),
// unmounted when the test ends. Mounting needs root: where it is refused, Mounted() is false
// and the test skips itself.
class ScopedMount {
public:
    explicit ScopedMount(const char* options, bool readOnly = false)
    {
        if (::mount("tmpfs", folder_.path().c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, options) == 0)
            mounted_ = true;
        else
            error_ = std::strerror(errno);
    }
    ~ScopedMount()
    {
        if (mounted_)
            ::umount2(folder_.path().c_str(), MNT_DETACH);
    }
    bool Mounted() const { return mounted_; }
    const std::string& Error() const { return error_; }
    std::string Path() const { return folder_.path(); }

private:
    testsupport::TempDir folder_{"lumvex-acquire-mount"};
    bool mounted_ = false;
    std::string error_;
};

inline bool RunTool(const QString& program, const QStringList& arguments, std::string* error)
{
    QProcess process;
    process.start(program, arguments);
    const bool ok =
        process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    if (!ok)
        *error = program.toStdString() + ": " + process.readAllStandardError().toStdString();
    return ok;
}

// The image made, formatted by the command and mounted for the test's life.
class LoopCard {
public:
    explicit LoopCard(const QStringList& format)
    {
        const QString image = QString::fromStdString(folder_.file("card.img"));
        const QString mountPoint = QString::fromStdString(MountPoint());
        std::filesystem::create_directories(MountPoint());
        mounted_ = RunTool("truncate", {"-s", "4M", image}, &error_) &&
                   RunTool(format.front(), format.mid(1) << image, &error_) &&
                   RunTool("mount", {"-o", "loop", image, mountPoint}, &error_);
    }
    ~LoopCard()
    {
        std::string ignored;
        if (mounted_)
            RunTool("umount", {QString::fromStdString(MountPoint())}, &ignored);
    }
    bool Mounted() const { return mounted_; }
    const std::string& Error() const { return error_; }
    std::string MountPoint() const { return folder_.file("mnt"); }

private:
    testsupport::TempDir folder_{"lumvex-acquire-fat"};
    bool mounted_ = false;
    std::string error_;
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
        plugIns_.AddDecoderFormat("jpg", 4);
        volumesScope_ = std::make_unique<modeltest::VolumesScope>(&volumes_);
        drivesScope_ = std::make_unique<modeltest::DiscVolumesScope>(&drives_);
        model_ = std::make_unique<modeltest::FolderModelScope>(&plugIns_);
        context_ = std::make_unique<modeltest::TestDataManagerContext>();
        browser_ = std::make_unique<browsertest::RecordingBrowser>(context_.get());
        SetStillImageDevices(&stillImage_);
        SetAcquire([](CAcquireOptions& o) { o.showWelcome = 1; });
    }
    void TearDown() override
    {
        SetDialogShownHook({});
        SetMessageBoxHook({});
        SetStillImageDevices(nullptr);
        browser_.reset();
        context_.reset();
        model_.reset();
        drivesScope_.reset();
        volumesScope_.reset();
    }

    template <class F> void SetAcquire(F change)
    {
        LockHolder<CAcquireOptions> acquire(browser_->GetOptions()->GetAcquireOptions());
        change(*acquire.Get());
    }
    template <class F> auto ReadAcquire(F read)
    {
        LockHolder<CAcquireOptions> acquire(browser_->GetOptions()->GetAcquireOptions());
        return read(*acquire.Get());
    }

    std::string Write(const std::string& relative, const std::string& text)
    {
        const std::string path = card_.file(relative);
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }

    // The sheet as DoModal would show it, without the modal loop.
    static void Show(CAcquireWizard& wizard)
    {
        wizard.OnInitDialog();
        wizard.show();
        uitest::RunPending();
    }
    static int ActiveTemplate(CAcquireWizard& wizard)
    {
        auto* page = dynamic_cast<CAcquirePage*>(wizard.Page(wizard.ActiveIndex()));
        return page ? page->TemplateId() : 0;
    }
    static std::vector<int> Templates(CAcquireWizard& wizard)
    {
        std::vector<int> out;
        for (int i = 0; i < wizard.PageCount(); ++i)
            out.push_back(dynamic_cast<CAcquirePage*>(wizard.Page(i))->TemplateId());
        return out;
    }

    modeltest::TestPlugIns plugIns_;
    modeltest::TestVolumes volumes_;
    TestDrives drives_;
    TestStillImage stillImage_;
    testsupport::TempDir card_{"lumvex-acquire-card"};
    std::unique_ptr<modeltest::VolumesScope> volumesScope_;
    std::unique_ptr<modeltest::DiscVolumesScope> drivesScope_;
    std::unique_ptr<modeltest::FolderModelScope> model_;
    std::unique_ptr<modeltest::TestDataManagerContext> context_;
    std::unique_ptr<browsertest::RecordingBrowser> browser_;
};

} // namespace acquirewizardtest

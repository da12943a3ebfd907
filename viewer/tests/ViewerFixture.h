#pragma once
// What the viewer's tests share: a picture area in an offscreen frame over the Netpbm, the
// standard and the scripted test decoders, counting the pictures it opens and the files it
// reads, and keeping its messages and questions instead of showing them.

#include "core/Options.h"
#include "core/OptionsViewer.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/ImageSource.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"
#include "viewer/Viewer.h"
#include "viewer/ZoomToDlg.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace viewertest {

// A picture file that counts how often its bytes are read.
class CountingSource : public FileImageSource {
public:
    CountingSource(const std::string& path, int* reads) : FileImageSource(path.c_str(), 0, 0), reads_(reads) {}
    int Open() override
    {
        ++*reads_;
        return FileImageSource::Open();
    }

private:
    int* reads_;
};

// Counts the pictures opened and the files read, keeps the failure messages instead of
// showing them, and answers the save question with saveAnswer.
class CountingPictures : public ViewerPictures {
public:
    CountingPictures(PlugInManager& manager, COptions* options, QWidget* frame, HWND handle)
        : ViewerPictures(manager, options, frame, handle), manager_(manager)
    {
    }
    int opens = 0;
    int fileReads = 0;
    int questions = 0;
    int saveAnswer = IDCANCEL;
    // The answer to the question before an annotation is deleted, and how often it was asked.
    int deleteAudioAnswer = IDNO;
    int deleteAudioQuestions = 0;
    std::vector<std::string> failures;
    // The zoom-to dialog's answer (none: cancelled) and the choice it was shown.
    std::optional<ZoomToChoice> zoomAnswer;
    ZoomToChoice zoomShown;

protected:
    Image* OpenPicture(const std::string& path, int flag) override
    {
        ++opens;
        return ViewerPictures::OpenPicture(path, flag);
    }
    Image* NewImage(const std::string& path) override
    {
        return new Image(manager_, new CountingSource(path, &fileReads), true);
    }
    void ShowOpenFailure(const std::string& path) override { failures.push_back(path); }
    int AskSaveChanges() override
    {
        ++questions;
        return saveAnswer;
    }
    int AskDeleteAnnotation() override
    {
        ++deleteAudioQuestions;
        return deleteAudioAnswer;
    }
    int RunZoomToDialog(ZoomToChoice* choice) override
    {
        zoomShown = *choice;
        if (!zoomAnswer)
            return IDCANCEL;
        *choice = *zoomAnswer;
        return IDOK;
    }

private:
    PlugInManager& manager_;
};

class ViewerFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(),
                                                  {LUMVEX_NETPBM_MODULE, LUMVEX_QORSTD_MODULE, LUMVEX_SCRIPT_MODULE});
        ASSERT_NE(manager_, nullptr);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        options_ = std::make_unique<COptions>("Software\\Qor Systems\\Lumvex\\70");
        frame_ = std::make_unique<QWidget>();
        frame_->resize(200, 150);
        frame_->show();
    }

    void TearDown() override
    {
        pictures_.reset();
        frame_.reset();
        uitest::RunPending();
    }

    // Changes viewer options in memory, before the viewer is made.
    void SetViewerOptions(const std::function<void(CViewerOptions*)>& change)
    {
        LockedSharedPtr<CViewerOptions> area = options_->GetViewerOptions();
        LockHolder<CViewerOptions> o(area);
        change(o.Get());
    }

    void MakeViewer()
    {
        const HWND handle = WindowHandle(frame_.get());
        pictures_ = std::make_unique<CountingPictures>(*manager_, options_.get(), frame_.get(), handle);
        pictures_->GetImageWindow()->setGeometry(0, 0, 200, 150);
        pictures_->GetImageWindow()->show();
        SetMessageProc(handle, [this](Message& message) -> LRESULT {
            if (message.message == WM_VIEWER_LOAD_COMPLETE) {
                ++loadsCompleted_;
                pictures_->OnLoadComplete();
            }
            return 0;
        });
    }

    std::string Ppm(const std::string& name, int width, int height)
    {
        const std::string path = files_.file(name);
        std::ofstream file(path, std::ios::binary);
        file << "P6\n" << width << " " << height << "\n255\n";
        std::string pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3, '\0');
        for (std::size_t i = 0; i < pixels.size() / 3; ++i) {
            pixels[3 * i] = static_cast<char>(i & 255);
            pixels[3 * i + 1] = static_cast<char>(40);
            pixels[3 * i + 2] = static_cast<char>(200);
        }
        file << pixels;
        return path;
    }

    // A picture of the scripted test decoder, described by its keys ("w=8 pages=3 anim=1").
    std::string Scripted(const std::string& name, const std::string& keys)
    {
        const std::string path = files_.file(name);
        std::ofstream(path, std::ios::binary) << "LVXS " << keys;
        return path;
    }

    // Waits for the shown picture's load to end.
    bool WaitForLoad()
    {
        const bool done = uitest::RunUntil([&] {
            return pictures_->GetCurrentImage() && !pictures_->GetImageView()->IsLoading() &&
                   pictures_->GetCurrentImage()->IsPageReady(-1);
        });
        uitest::RunPending();
        return done;
    }

    // Gives idle time until the read-ahead picture is complete.
    bool IdleUntilReadAhead()
    {
        for (int i = 0; i < 1000; ++i) {
            Image* ahead = pictures_->GetReadAheadImage();
            if (ahead && ahead->IsPageReady(-1) && !ahead->HasRenderer())
                return true;
            pictures_->OnIdle(true);
        }
        return false;
    }

    int Open(const std::vector<std::string>& paths, int current, int flags = 0, int add = 0)
    {
        ViewerOpenRequest request;
        request.paths = paths;
        request.current = current;
        request.flags = flags;
        request.add = add;
        return pictures_->OpenPaths(request);
    }

    testsupport::TempDir plugIns_;
    testsupport::TempDir journal_;
    testsupport::TempDir files_;
    std::unique_ptr<PlugInManager> manager_;
    std::unique_ptr<COptions> options_;
    std::unique_ptr<QWidget> frame_;
    std::unique_ptr<CountingPictures> pictures_;
    int loadsCompleted_ = 0;
};

} // namespace viewertest

#pragma once
// The preview's test fixture: the panes' folder model knowing Netpbm and JPEG pictures and a
// test decoder that shows its "lvv" files in a view of its own, a context of the tests, a
// recording browser, Netpbm pictures written by the tests, and a preview control whose timers
// run on the test's clock and whose mouse button the test holds.

#include "browser/panes/PreviewCtrl.h"
#include "browser/panes/tests/PanesTestSupport.h"
#include "browser/testing/RecordingBrowser.h"
#include "core/OptionsBrowser.h"
#include "model/EntryTree.h"

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <memory>
#include <string>

namespace panestest {

class ClockedPreview : public CPreviewCtrl {
public:
    using CPreviewCtrl::CPreviewCtrl;

    bool Running(UINT_PTR id) const { return timers.count(id) != 0; }
    // Runs the timer's handling when it is running, as its elapse would.
    void Fire(UINT_PTR id)
    {
        if (Running(id))
            OnTimer(id);
    }

    std::map<UINT_PTR, UINT> timers;
    bool leftDown = false;
    int decodes = 0;

protected:
    void StartTimer(UINT_PTR id, UINT elapseMs) override { timers[id] = elapseMs; }
    void StopTimer(UINT_PTR id) override { timers.erase(id); }
    bool IsLeftButtonDown() const override { return leftDown; }
    void StartDecode() override
    {
        ++decodes;
        CPreviewCtrl::StartDecode();
    }
};

class PreviewTest : public FolderModelTest {
protected:
    void SetUp() override
    {
        StartModel({{"ppm", 4}, {"jpg", 4}}, {LUMVEX_NETPBM_MODULE, LUMVEX_QORSTD_MODULE, LUMVEX_VIEW_MODULE});
        if (HasFatalFailure())
            return;
        context_ = std::make_unique<modeltest::TestDataManagerContext>();
        browser_ = std::make_unique<browsertest::RecordingBrowser>(context_.get());
        SetBrowserOption([](CBrowserOptions& o) { o.previewDelay = 300; });
    }

    void TearDown() override
    {
        host_.reset();
        browser_.reset();
        context_.reset();
        FolderModelTest::TearDown();
    }

    template <class Change> void SetBrowserOption(Change change)
    {
        LockHolder<CBrowserOptions> options(browser_->GetOptions()->GetBrowserOptions());
        change(*options.Get());
    }

    // A shown window of width x height with a preview over all of it.
    ClockedPreview& MakePreview(int width = 200, int height = 150, CLumvexColorManager* colours = nullptr)
    {
        host_ = std::make_unique<QWidget>();
        host_->resize(width, height);
        auto* preview = new ClockedPreview(browser_.get(), colours);
        preview->Create(host_.get(), "PreviewCtrl", IDC_PREVIEW_CTRL);
        preview->setGeometry(0, 0, width, height);
        preview->show();
        host_->show();
        return *preview;
    }

    // A Netpbm picture of width x height.
    DirEntryRefCountPtr Picture(const std::string& name, int width, int height)
    {
        std::ofstream out(dir_.file(name), std::ios::binary);
        out << "P6\n" << width << ' ' << height << "\n255\n";
        for (int i = 0; i < width * height; ++i)
            out << char(i * 7) << char(i * 3) << char(100);
        out.close();
        return context_->GetEntry(dir_.file(name));
    }

    // A file of the test decoder that shows it in a view of its own; its path.
    std::string Clip(const std::string& name)
    {
        std::ofstream(dir_.file(name), std::ios::binary) << "LVXS w=4 h=4";
        return dir_.file(name);
    }

    void Notify(std::int32_t code, DirEntryRefCountPtr entry = DirEntryRefCountPtr(), std::intptr_t value = 0,
                CDirRefTable* entries = nullptr)
    {
        BrowserNotification notification;
        notification.code = code;
        notification.entry = entry;
        notification.value = value;
        notification.entries = entries;
        browser_->Notify(&notification);
    }

    // Waits until the shown picture is decoded in full.
    static bool WaitDecoded(CPreviewCtrl& preview)
    {
        return uitest::RunUntil(
            [&] {
                Image* image = preview.GetImageView()->GetImage();
                return image && !preview.GetImageView()->IsLoading() && image->IsPageReady(-1);
            },
            10000);
    }

    testsupport::TempDir dir_{"lumvex-preview"};
    std::unique_ptr<modeltest::TestDataManagerContext> context_;
    std::unique_ptr<browsertest::RecordingBrowser> browser_;
    std::unique_ptr<QWidget> host_;
};

} // namespace panestest

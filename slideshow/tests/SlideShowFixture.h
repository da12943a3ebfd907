#pragma once
// What the slide show's tests share: timers stepped by hand on a clock of their own, solid
// pictures as Netpbm files, and a show in a preview window of 320 x 240 over them.

#include "platform/ui/TestHarness.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "slideshow/SlideShow.h"
#include "slideshow/Transitions.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QColor>

#include <fstream>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace slideshowtest {

// Timers that run only when the test moves the clock on.
class ManualTimers : public SlideShowTimers {
public:
    struct Running {
        DWORD due;
        UINT period;
        bool periodic;
    };
    DWORD now = 100000;
    UINT maximumPeriod = 1000000;
    std::map<UINT, Running> running;
    // Called before each timer fires, so that the worker's report arrives first.
    std::function<void()> settle;

    DWORD Now() override { return now; }
    UINT MaximumPeriod() override { return maximumPeriod; }
    void Start(UINT id, UINT ms, bool periodic) override { running[id] = {now + ms, ms, periodic}; }
    void Stop(UINT id) override { running.erase(id); }
    bool IsRunning(UINT id) const override { return running.count(id) != 0; }
    UINT Period(UINT id) const { return running.count(id) ? running.at(id).period : 0; }

    // Fires, in order of time, every timer due up to the time; the clock ends there.
    void AdvanceTo(DWORD time)
    {
        for (;;) {
            if (settle)
                settle();
            UINT id = 0;
            DWORD due = time + 1;
            for (const auto& [timer, r] : running)
                if (r.due <= time && r.due < due)
                    id = timer, due = r.due;
            if (due > time)
                break;
            now = due;
            Running& r = running[id];
            if (r.periodic)
                r.due += std::max<UINT>(1, r.period);
            else
                running.erase(id);
            Fire(id);
        }
        now = time;
    }
    void Advance(DWORD ms) { AdvanceTo(now + ms); }
    // Fires one timer now, whatever its due time.
    void FireNow(UINT id)
    {
        if (settle)
            settle();
        Fire(id);
    }
};

// Writes a w x h picture of one colour as a binary PPM file.
inline void WriteSolidPpm(const std::string& path, int w, int h, QColor colour)
{
    std::ofstream out(path, std::ios::binary);
    out << "P6\n" << w << " " << h << "\n255\n";
    for (int i = 0; i < w * h; ++i)
        out.put(char(colour.red())).put(char(colour.green())).put(char(colour.blue()));
}

// The colour of slide i.
inline QColor SlideColour(int i)
{
    static const QColor colours[] = {QColor(200, 30, 30), QColor(30, 200, 30), QColor(30, 30, 200),
                                     QColor(200, 200, 30), QColor(30, 200, 200), QColor(200, 30, 200)};
    return colours[i % 6];
}

class SlideShowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        manager_ = plugintest::StartPlugInManager(plugInFolder_.path(), journal_.path(),
                                                  {LUMVEX_NETPBM_MODULE, LUMVEX_SCRIPT_MODULE});
        ASSERT_TRUE(manager_);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        SetSlideShowSeedSource([] { return 7u; });
    }
    void TearDown() override
    {
        show_.reset();
        uitest::RunPending();
        SetSlideShowSeedSource(nullptr);
    }

    // A slide of one colour, picture i, with these transitions.
    std::unique_ptr<CSlideItem> SolidSlide(int i, std::vector<int> transitions = {kTransitionFade})
    {
        const std::string path = pictures_.file("slide" + std::to_string(i) + ".ppm");
        WriteSolidPpm(path, 64, 48, SlideColour(i));
        auto slide = std::make_unique<CSlideItem>(*manager_, path);
        slide->SetTransitions(transitions, -1);
        slide->SetBackgroundColour(RGB(0, 0, 0));
        return slide;
    }

    // A show of n solid slides in a 320 x 240 preview on manual timers, not yet shown.
    CSlideShow& MakeShow(int n, int steps = 10, DWORD delay = 3000, std::vector<int> transitions = {kTransitionFade})
    {
        auto timers = std::make_unique<ManualTimers>();
        timers_ = timers.get();
        show_ = std::make_unique<CSlideShow>(std::move(timers));
        show_->SetTransitionSteps(steps);
        show_->SetDelay(delay);
        show_->SetStretchImages(1);
        for (int i = 0; i < n; ++i)
            show_->AddSlide(SolidSlide(i, transitions));
        timers_->settle = [this] { Settle(); };
        return *show_;
    }

    // Creates the preview (not a child, so that it can be shown on its own) and shows it, which
    // starts the show; the first transition is prepared.
    void StartShow(bool play = true)
    {
        ASSERT_EQ(show_->CreatePreview(nullptr, RECT{0, 0, 320, 240}, 1000, false), 1);
        startTime_ = timers_->now;
        show_->GetWindow()->show();
        ASSERT_TRUE(show_->GetState().started);
        timers_->Advance(300);  // timer 103 prepares the first change
        Settle();
        if (!play)
            show_->Pause();
    }

    // Lets the worker finish and its report arrive.
    void Settle()
    {
        if (!show_)
            return;
        uitest::RunUntil([this] { return !show_->GetState().workerBusy; }, 10000);
        uitest::RunPending();
    }

    // The colour in the middle of what the window shows now.
    QColor ShownColour() const
    {
        const QImage* shown = show_->GetShownSurface();
        return shown ? shown->pixelColor(shown->width() / 2, shown->height() / 2) : QColor();
    }
    // Which slide shows in the middle (-1 for none).
    int ShownSlide() const
    {
        for (int i = 0; i < 6; ++i)
            if (ShownColour() == SlideColour(i))
                return i;
        return -1;
    }

    testsupport::TempDir plugInFolder_{"lumvex-ss-plugins"};
    testsupport::TempDir journal_{"lumvex-ss-journal"};
    testsupport::TempDir pictures_{"lumvex-ss-pictures"};
    std::unique_ptr<PlugInManager> manager_;
    std::unique_ptr<CSlideShow> show_;
    ManualTimers* timers_ = nullptr;
    DWORD startTime_ = 0;  // when the show was shown (and played)
};

}  // namespace slideshowtest

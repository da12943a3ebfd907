#pragma once
// What the tests of the views and of the tools over them share: pictures made from a colour
// rule, a shown view of a known client size without scroll bars, a main window that records the
// notifications posted to it, and a listener that counts the input an overlay layer's tracker
// passed on.

#include "editing/view/LayerView.h"
#include "editing/view/OverlayTracker.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestHarness.h"

#include <QWidget>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace viewtest {

struct Bgr {
    BYTE b, g, r;
};

Bgr Grey(int x, int y);

// A 24-bit picture whose pixel (x, y from the top) is colour(x, y).
OwnedDib MakePicture(int width, int height, const std::function<Bgr(int, int)>& colour);

// Shows the view without scroll bars at that client size; false when it never got there.
bool ShowAtClientSize(CLayerView& view, int width, int height);

// Counts the mouse and key input that reached an overlay tracker.
struct InputCounter : OverlayTrackerListener {
    void OnLButtonDown(UINT, int x, int y) override { Count(x, y); }
    void OnLButtonUp(UINT, int x, int y) override { Count(x, y); }
    void OnMouseMove(UINT, int x, int y) override { Count(x, y); }
    void OnKeyDown(UINT, UINT, UINT) override { ++calls; }
    void Count(int x, int y)
    {
        ++calls;
        last = POINT{x, y};
    }

    int calls = 0;
    POINT last{-1, -1};
};

struct Received {
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    POINT point{-1, -1};
};

template <class View> class ViewFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 100;

    void SetUp() override
    {
        uitest::TestApplication();
        view_ = std::make_unique<View>();
        ASSERT_TRUE(ShowAtClientSize(*view_, kWidth, kHeight));
    }

    void TearDown() override
    {
        if (Application::Instance()->MainWindow() == main_.get())
            Application::Instance()->SetMainWindow(nullptr);
        view_.reset();
        uitest::RunPending();
    }

    // The main window records what the view posts to it.
    void Listen()
    {
        main_ = std::make_unique<QWidget>();
        Application::Instance()->SetMainWindow(main_.get());
        SetMessageProc(WindowHandle(main_.get()), [this](Message& m) -> LRESULT {
            Received r{m.message, m.wParam, m.lParam};
            if (const POINT* p = m.PayloadAs<POINT>())
                r.point = *p;
            received_.push_back(r);
            return 0;
        });
    }

    void SetGamma(double gamma)
    {
        ViewState state;
        view_->GetViewState(&state);
        state.gamma = gamma;
        view_->SetViewState(&state);
    }

    // The view repainted whole, as its window shows it (a grab paints also where the window is
    // not exposed).
    QImage Paint()
    {
        view_->InvalidateImageRect(RECT{-100000, -100000, 100000, 100000}, FALSE);
        return Grab();
    }

    // What the window shows now, without asking for a repaint.
    QImage Grab() { return view_->viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }

    std::unique_ptr<View> view_;
    std::unique_ptr<QWidget> main_;
    std::vector<Received> received_;
};

} // namespace viewtest

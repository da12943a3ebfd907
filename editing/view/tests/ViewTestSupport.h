#pragma once
// What the view tests share: pictures made from a colour rule, a shown view of a known client
// size without scroll bars, a main window that records the notifications posted to it, and a
// listener that counts the input an overlay layer's tracker passed on.

#include "editing/view/LayerView.h"
#include "editing/view/OverlayTracker.h"
#include "platform/ui/Application.h"
#include "platform/ui/TestHarness.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

namespace viewtest {

struct Bgr {
    BYTE b, g, r;
};

inline Bgr Grey(int x, int y)
{
    const BYTE v = static_cast<BYTE>((x * 7 + y * 3) & 0xFF);
    return Bgr{v, v, v};
}

// A 24-bit picture whose pixel (x, y from the top) is colour(x, y).
inline OwnedDib MakePicture(int width, int height, const std::function<Bgr(int, int)>& colour)
{
    OwnedDib dib(NewDib(width, height, 24), DeleteDib);
    for (int y = 0; y < height; ++y) {
        BYTE* row = dib->Row(y);
        for (int x = 0; x < width; ++x) {
            const Bgr c = colour(x, y);
            row[3 * x] = c.b;
            row[3 * x + 1] = c.g;
            row[3 * x + 2] = c.r;
        }
    }
    return dib;
}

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

template <class View>
class ViewFixture : public ::testing::Test {
protected:
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 100;

    void SetUp() override
    {
        uitest::TestApplication();
        view_ = std::make_unique<View>();
        view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        view_->resize(kWidth + 2 * view_->frameWidth(), kHeight + 2 * view_->frameWidth());
        view_->show();
        ASSERT_TRUE(uitest::RunUntil([&] { return view_->ClientWidth() == kWidth; }));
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

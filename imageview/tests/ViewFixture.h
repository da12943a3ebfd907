#pragma once
// The image view's test fixture: a plug-in manager with the scripted test decoder and the
// Netpbm decoder, a shown owner window, pictures written by the tests, and a view that records
// what it painted and what the loading posted.

#include "imageview/ImageView.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"

#include <QMouseEvent>
#include <QPainter>
#include <QRegion>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace viewtest {

// A view that keeps what it painted, the bands the loading posted and its hook calls.
class RecordingView : public ImageView {
public:
    using ImageView::ImageView;

    void DrawImage(QPainter& painter, const QRect& paint) override
    {
        painted += paint;
        ImageView::DrawImage(painter, paint);
    }
    void AfterDecodeStep(const std::vector<RECT>& bands) override
    {
        ++portions;
        posted.insert(posted.end(), bands.begin(), bands.end());
    }
    void OnSelectionMade() override { ++selectionsMade; }
    // The rows of the shown page that the loading reported decoded: what painting reads while
    // the decode thread writes the rows after them.
    int LoadedRows()
    {
        const RECT part = LoadedPart();
        return part.bottom - part.top;
    }
    RECT LoadedPart()
    {
        std::lock_guard<std::mutex> lock(load_->validLock);
        return load_->validKnown ? load_->valid : RECT{0, 0, 0, 0};
    }
    void OnClickInSelection() override { ++clicksInSelection; }

    QRegion painted;
    std::vector<RECT> posted;
    int portions = 0;
    int selectionsMade = 0;
    int clicksInSelection = 0;
};

// The colour of pixel (x, y) of the PNM fixtures as 0xRRGGBB.
inline QRgb FixtureColour(int x, int y)
{
    return qRgb((x * 12 + y) & 255, (y * 18 + 3) & 255, (x * y * 5 + 40) & 255);
}

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(),
                                                  {LUMVEX_SCRIPT_MODULE, LUMVEX_NETPBM_MODULE});
        ASSERT_NE(manager_, nullptr);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        owner_ = std::make_unique<QWidget>();
        owner_->resize(200, 150);
        owner_->show();
        view_ = std::make_unique<RecordingView>(owner_.get());
        view_->SetMatchScreenDepth(false);
        view_->SetBackgroundColor(QColor(255, 0, 255));
    }

    void TearDown() override
    {
        view_.reset();
        owner_.reset();
        uitest::RunPending();
    }

    // A scripted picture (see the scripted decoder's keys).
    Image* Script(const std::string& script)
    {
        const std::string path = files_.file("picture" + std::to_string(++count_) + ".lvs");
        std::ofstream(path, std::ios::binary) << "LVXS " << script;
        return new Image(*manager_, path.c_str());
    }

    // A PPM picture of FixtureColour.
    Image* Pnm(int width, int height)
    {
        const std::string path = files_.file("picture" + std::to_string(++count_) + ".ppm");
        std::ofstream file(path, std::ios::binary);
        file << "P6\n" << width << " " << height << "\n255\n";
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) {
                const QRgb c = FixtureColour(x, y);
                file << static_cast<char>(qRed(c)) << static_cast<char>(qGreen(c)) << static_cast<char>(qBlue(c));
            }
        file.close();
        return new Image(*manager_, path.c_str());
    }

    // Shows the image (owned by the view), loads its page on the decode thread and waits for
    // the end of the load.
    bool ShowAndLoad(Image* image, int rowsPerStep = kRowsTimeSliced)
    {
        view_->SetImage(image, kSetImageOwned, 0);
        view_->StartLoading(0, rowsPerStep);
        const bool done = uitest::RunUntil([&] { return !view_->IsLoading(); }, 20000);
        uitest::RunPending();
        view_->CenterImageWindow();
        uitest::RunPending();
        return done && image->IsPageReady(-1);
    }

    QImage GrabView() { return uitest::Grab(view_->GetImageWindow()); }

    static void Mouse(QWidget* window, QEvent::Type type, int x, int y, Qt::MouseButton button,
                      Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QPointF local(x, y);
        QMouseEvent event(type, local, window->mapToGlobal(local), button, buttons, modifiers);
        QApplication::sendEvent(window, &event);
    }

    // A left-button drag in steps of a few pixels.
    void Drag(int x0, int y0, int x1, int y1, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
              Qt::MouseButton button = Qt::LeftButton)
    {
        QWidget* window = view_->GetImageWindow();
        Mouse(window, QEvent::MouseButtonPress, x0, y0, button, button, modifiers);
        const int steps = 10;
        for (int i = 1; i <= steps; ++i)
            Mouse(window, QEvent::MouseMove, x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps, Qt::NoButton,
                  button, modifiers);
        Mouse(window, QEvent::MouseButtonRelease, x1, y1, button, Qt::NoButton, modifiers);
        uitest::RunPending();
    }

    testsupport::TempDir plugIns_;
    testsupport::TempDir journal_;
    testsupport::TempDir files_;
    std::unique_ptr<PlugInManager> manager_;
    std::unique_ptr<QWidget> owner_;
    std::unique_ptr<RecordingView> view_;
    int count_ = 0;
};

} // namespace viewtest

#pragma once
// A print dialog's state over real picture files read through the standard picture plug-in, on
// a letter page at 300 pixels per inch, with a renderer and a canvas that records what reaches
// it. Shared by the renderer's and the print job's tests.

#include "core/ThreadLib.h"
#include "platform/print/PrintDevice.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/Image.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "printing/PageRenderer.h"
#include "printing/PrintDlgState.h"
#include "testsupport/TempDir.h"

#include <QImage>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace printtest {

// What reached a canvas: each picture's target and size, each text, each file handed through.
struct Drawn {
    std::vector<QRect> targets;
    std::vector<QSize> sizes;
    std::vector<QString> texts;
    std::vector<std::string> passedThrough;
};

class RecordingCanvas : public PrintCanvas {
public:
    RecordingCanvas(QPainter* painter, DWORD caps, bool takesJpeg = false)
        : PrintCanvas(painter, caps), takesJpeg_(takesJpeg)
    {
    }
    bool CheckJpegFormat() override { return takesJpeg_; }
    bool PassThroughJpeg(const std::string& path, const QRect&) override
    {
        if (!takesJpeg_)
            return false;
        drawn.passedThrough.push_back(path);
        return true;
    }
    void DrawPicture(const QRect& target, const QImage& picture) override
    {
        drawn.targets.push_back(target);
        drawn.sizes.push_back(picture.size());
        PrintCanvas::DrawPicture(target, picture);
    }
    void DrawText(const QRect& rect, const QString& text, int flags) override
    {
        drawn.texts.push_back(text);
        PrintCanvas::DrawText(rect, text, flags);
    }
    Drawn drawn;

private:
    bool takesJpeg_;
};

// Answers every message box with the given button and counts them by text.
class Answers {
public:
    explicit Answers(int answer = QMessageBox::Ok)
    {
        SetMessageBoxHook([this, answer](QMessageBox& box) {
            texts.push_back(box.text().toStdString());
            return answer;
        });
    }
    ~Answers() { SetMessageBoxHook(nullptr); }
    std::vector<std::string> texts;
};

class RenderFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        threadsOpened_ = ThreadLib::Initialize() != 0;
        manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(), {LUMVEX_QORSTD_MODULE});
        ASSERT_NE(manager_, nullptr);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        state_ = std::make_unique<CPrintDlgState>();
        DeviceMetrics letter;
        letter.physicalWidth = 2550;
        letter.physicalHeight = 3300;
        letter.logPixelsX = letter.logPixelsY = 300;
        state_->SetPageMetrics(letter);
        state_->CreateTextFonts();
        renderer_ = std::make_unique<CPageRenderer>(*state_);
        renderer_->plugIns = manager_.get();
        renderer_->title = "Lumvex";
    }

    void TearDown() override
    {
        renderer_.reset();
        state_.reset();
        pictures_.clear();
        manager_.reset();
        if (threadsOpened_)
            ThreadLib::Shutdown();
    }

    std::string WriteJpeg(const std::string& name, int width, int height, QColor colour = QColor(0, 160, 0))
    {
        QImage image(width, height, QImage::Format_RGB32);
        image.fill(colour);
        const std::string path = files_.file(name);
        EXPECT_TRUE(image.save(QString::fromStdString(path), "JPG", 95));
        return path;
    }

    Image* AddPicture(const std::string& path)
    {
        pictures_.push_back(std::make_unique<Image>(*manager_, path.c_str()));
        pictures_.back()->LoadAllPageInfo();
        state_->pictures.push_back(pictures_.back().get());
        return pictures_.back().get();
    }

    // One full page holding the picture at the rectangle.
    PrintCell& PlaceFullPage(Image* picture, int left, int top, int width, int height)
    {
        PrintCell cell;
        cell.picture = picture;
        cell.pictureIndex = static_cast<int>(state_->pages.size());
        cell.left = left;
        cell.top = top;
        cell.width = width;
        cell.height = height;
        state_->pages.push_back({cell});
        state_->pageCount = static_cast<int>(state_->pages.size());
        return state_->pages.back().front();
    }

    testsupport::TempDir plugIns_, journal_, files_;
    bool threadsOpened_ = false;
    std::unique_ptr<PlugInManager> manager_;
    std::vector<std::unique_ptr<Image>> pictures_;
    std::unique_ptr<CPrintDlgState> state_;
    std::unique_ptr<CPageRenderer> renderer_;
};

}  // namespace printtest

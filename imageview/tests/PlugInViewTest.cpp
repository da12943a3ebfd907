// The host window of a decoder's own view, with the test decoder that offers one for "lvv"
// files.

#include "imageview/PlugInView.h"
#include "platform/ui/TestHarness.h"
#include "platform/ui/Window.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"

#include <QMouseEvent>
#include <QSize>
#include <QVariant>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// The parent window: counts the double clicks posted to it.
class Parent : public QWidget, public MessageHandler {
public:
    int doubleClicks = 0;
    LRESULT WindowProc(Message& message) override
    {
        if (message.message == 0x0203)
            ++doubleClicks;
        return 0;
    }
};

// A host whose display path can be refused, as for a file that went away meanwhile.
class TestPlugInView : public CPlugInView {
public:
    using CPlugInView::CPlugInView;
    bool refusePath = false;

protected:
    bool GetDisplayPath(const std::string& path, std::string* displayPath) const override
    {
        return !refusePath && CPlugInView::GetDisplayPath(path, displayPath);
    }
};

QList<int> Messages(QWidget* view)
{
    QList<int> out;
    for (const QVariant& v : view->property("lvxMessages").toList())
        out.append(v.toInt());
    return out;
}

class PlugInViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(),
                                                  {LUMVEX_VIEW_MODULE, LUMVEX_SCRIPT_MODULE});
        ASSERT_NE(manager_, nullptr);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        parent_ = std::make_unique<Parent>();
        parent_->resize(320, 240);
        parent_->show();
        SetMessageProc(WindowHandle(parent_.get()), [this](Message& m) { return parent_->WindowProc(m); });
    }

    std::unique_ptr<Image> Opened(const std::string& name)
    {
        const std::string path = files_.file(name);
        std::ofstream(path, std::ios::binary) << "LVXS w=4 h=4";
        auto image = std::make_unique<Image>(*manager_, path.c_str());
        EXPECT_EQ(image->Open(), 0);
        return image;
    }

    testsupport::TempDir plugIns_;
    testsupport::TempDir journal_;
    testsupport::TempDir files_;
    std::unique_ptr<PlugInManager> manager_;
    std::unique_ptr<Parent> parent_;
};

TEST_F(PlugInViewTest, OnlyFilesWhoseDecoderOffersAViewAreShownInOne)
{
    CPlugInView host(manager_.get(), nullptr, 0, parent_.get());
    EXPECT_TRUE(host.CanShowEntry(files_.file("clip.lvv")));
    EXPECT_FALSE(host.CanShowEntry(files_.file("still.lvs")));
    EXPECT_FALSE(host.CanShowEntry(files_.path())) << "a folder";
    EXPECT_FALSE(host.CanShowEntry(""));
    EXPECT_EQ(host.ShowEntry("", nullptr), kPlugInViewNoEntry);
    EXPECT_EQ(host.ShowEntry(files_.file("x.lvv"), nullptr), kPlugInViewNoDecoder);
    std::unique_ptr<Image> still = Opened("still.lvs");
    EXPECT_EQ(host.ShowEntry(files_.file("still.lvs"), still.get()), kPlugInViewNotOffered);
    EXPECT_TRUE(host.GetEntry().empty());

    // A window made where no plug-ins were loaded shows nothing.
    CPlugInView bare(nullptr, nullptr, 0, parent_.get());
    std::unique_ptr<Image> clip = Opened("clip.lvv");
    EXPECT_FALSE(bare.CanShowEntry(files_.file("clip.lvv")));
    EXPECT_EQ(bare.ShowEntry(files_.file("clip.lvv"), clip.get()), kPlugInViewNoDecoder);
}

TEST_F(PlugInViewTest, TheViewGetsTheFileAndTheSizeAndAsksForTheDoubleClick)
{
    CPlugInView host(manager_.get(), nullptr, 0, parent_.get());
    host.show();
    std::unique_ptr<Image> clip = Opened("clip.lvv");
    ASSERT_EQ(host.ShowEntry(files_.file("clip.lvv"), clip.get()), 0);
    QWidget* view = host.GetViewWindow();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->parentWidget(), &host);
    EXPECT_EQ(host.GetEntry(), files_.file("clip.lvv"));
    EXPECT_EQ(view->property("lvxPath").toString().toStdString(), files_.file("clip.lvv"));
    EXPECT_EQ(Messages(view), (QList<int>{1025, 1026, 1027})) << "the file, then the layout";
    EXPECT_EQ(view->property("lvxSize").toSize(), QSize(320, 240)) << "the host covers its parent";
    EXPECT_EQ(view->geometry(), QRect(0, 0, 320, 240));

    parent_->resize(200, 100);
    uitest::RunPending();
    EXPECT_EQ(view->property("lvxSize").toSize(), QSize(200, 100));
    EXPECT_EQ(view->size(), QSize(200, 100));

    QMouseEvent click(QEvent::MouseButtonDblClick, QPointF(3, 3), QPointF(3, 3), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(view, &click);
    EXPECT_EQ(parent_->doubleClicks, 0) << "posted, not sent";
    uitest::RunPending();
    EXPECT_EQ(parent_->doubleClicks, 1);
}

TEST_F(PlugInViewTest, ASecondFileReplacesTheFirstViewOnlyOnceItsOwnExists)
{
    CPlugInView host(manager_.get(), nullptr, 0, parent_.get());
    std::unique_ptr<Image> first = Opened("first.lvv");
    std::unique_ptr<Image> second = Opened("second.lvv");
    ASSERT_EQ(host.ShowEntry(files_.file("first.lvv"), first.get()), 0);
    QPointer<QWidget> firstView = host.GetViewWindow();
    ASSERT_EQ(host.ShowEntry(files_.file("second.lvv"), second.get()), 0);
    EXPECT_TRUE(firstView.isNull());
    EXPECT_EQ(host.GetViewWindow()->property("lvxSiblingsAtBirth").toInt(), 1)
        << "the first view was still there when the second was made";
    EXPECT_EQ(host.GetEntry(), files_.file("second.lvv"));

    host.CloseView();
    EXPECT_EQ(host.GetViewWindow(), nullptr);
    EXPECT_TRUE(host.GetEntry().empty());
    EXPECT_TRUE(host.findChildren<QWidget*>("lvxTestView").isEmpty());
}

TEST_F(PlugInViewTest, AViewMadeForAFileWithoutDisplayPathIsDestroyed)
{
    TestPlugInView host(manager_.get(), nullptr, 0, parent_.get());
    std::unique_ptr<Image> first = Opened("first.lvv");
    ASSERT_EQ(host.ShowEntry(files_.file("first.lvv"), first.get()), 0);
    host.refusePath = true;
    std::unique_ptr<Image> gone = Opened("gone.lvv");
    EXPECT_EQ(host.ShowEntry(files_.file("gone.lvv"), gone.get()), kPlugInViewNoPath);
    EXPECT_EQ(host.findChildren<QWidget*>("lvxTestView").size(), 1) << "only the first view is left";
    EXPECT_EQ(host.GetEntry(), files_.file("first.lvv")) << "a failure changes nothing else";
}

} // namespace

// The album list box as a window: its row measure, the click that needs press and release on
// the same shown link, and the entry update that redraws one of at most four rows.

#include "creators/album/CorvantineListBox.h"

#include "browser/filelist/tests/FileListTestSupport.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "platform/ui/Dialogs.h"
#include "testsupport/OnScreenCase.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScrollBar>

namespace filelisttest {
namespace {

void SendMouse(QWidget* view, QEvent::Type type, QPoint at, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(view->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(view, &event);
}

class TestListBox : public CCorvantineListBox {
public:
    using CCorvantineListBox::CCorvantineListBox;
    std::vector<int> redrawn;

protected:
    void RedrawRow(int row) override
    {
        redrawn.push_back(row);
        CCorvantineListBox::RedrawRow(row);
    }
};

// The link lines of a row, in client pixels: transition, caption and audio at 2, 3 and 4
// sixths of the 84-pixel row, the labels starting at x 86.
QPoint LinkPoint(int row, int link)
{
    const int line = link == kLinkTransition ? 2 : link == kLinkCaption ? 3 : 4;
    return QPoint(90, row * kCorvantineRowHeight + line * 14);
}

class CorvantineListBoxTest : public FileListTest {
protected:
    void SetUp() override
    {
        FileListTest::SetUp();
        plugIns_.AddDecoderFormat("bmp", 0);
        album_.SetOwnsItems(true);
        page_ = std::make_unique<QWidget>();
        page_->resize(500, 400);
        SetMessageProc(WindowHandle(page_.get()), [this](Message& m) {
            if (m.message == kCorvantineLinkClickedMessage)
                clicks_.emplace_back(static_cast<int>(m.wParam), static_cast<int>(m.lParam));
            return LRESULT(0);
        });
    }
    void TearDown() override
    {
        list_box_.reset();
        page_.reset();
        album_.RemoveAll();
        FileListTest::TearDown();
    }
    TestListBox& Make(int pictures, int height = 300)
    {
        for (int i = 0; i < pictures; ++i) {
            auto* file = new CCorvantineFile;
            file->entry = Entry(WriteFile("p" + std::to_string(i) + ".bmp"));
            file->caption = "caption " + std::to_string(i);
            album_.Add(file);
        }
        list_box_ = std::make_unique<TestListBox>(browser_.get(), &album_, page_.get(), QRect(0, 0, 480, height));
        for (std::int32_t i = 0; i < album_.GetCount(); ++i)
            list_box_->AddFile(album_[i]);
        page_->show();
        // The link rectangles come from drawing a row.
        list_box_->viewport()->grab();
        return *list_box_;
    }
    void Click(QPoint press, QPoint release)
    {
        QWidget* view = list_box_->viewport();
        SendMouse(view, QEvent::MouseButtonPress, press, Qt::LeftButton);
        SendMouse(view, QEvent::MouseMove, release, Qt::LeftButton);
        SendMouse(view, QEvent::MouseButtonRelease, release, Qt::NoButton);
    }

    CorvantineFileTable album_;
    std::unique_ptr<QWidget> page_;
    std::unique_ptr<TestListBox> list_box_;
    std::vector<std::pair<int, int>> clicks_;
};

TEST_F(CorvantineListBoxTest, RowsAreEightyFourPixelsHighAndCarryTheirRecords)
{
    TestListBox& list = Make(3);
    ASSERT_EQ(list.count(), 3);
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(list.visualItemRect(list.item(row)).height(), kCorvantineRowHeight);
        EXPECT_EQ(list.GetFile(row), album_[row]);
    }
    EXPECT_EQ(GetDlgCtrlID(&list), CCorvantineListBox::kControlId);
    EXPECT_EQ(list.GetFile(3), nullptr);
}

TEST_F(CorvantineListBoxTest, AClickNeedsPressAndReleaseOnTheSameLink)
{
    Make(3);
    struct Case {
        const char* name;
        QPoint press, release;
        std::vector<std::pair<int, int>> sent;
    };
    const Case cases[] = {
        {"same link", LinkPoint(1, kLinkCaption), LinkPoint(1, kLinkCaption), {{1, kLinkCaption}}},
        {"another link", LinkPoint(1, kLinkCaption), LinkPoint(1, kLinkAudio), {}},
        {"the same link of another row", LinkPoint(0, kLinkTransition), LinkPoint(2, kLinkTransition), {}},
        {"empty space of the row", LinkPoint(0, kLinkAudio), QPoint(400, 56), {}},
        {"a press off any link", QPoint(400, 28), LinkPoint(0, kLinkTransition), {}},
        {"transition", LinkPoint(2, kLinkTransition), LinkPoint(2, kLinkTransition), {{2, kLinkTransition}}},
        {"audio", LinkPoint(0, kLinkAudio), LinkPoint(0, kLinkAudio), {{0, kLinkAudio}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        clicks_.clear();
        Click(c.press, c.release);
        EXPECT_EQ(clicks_, c.sent);
        EXPECT_EQ(list_box_->PressedLink(), (CCorvantineLinkTracker::Hit{-1, -1})) << "forgotten on release";
    }
}

TEST_F(CorvantineListBoxTest, AHiddenLinkIsNeitherClickableNorAHand)
{
    TestListBox& list = Make(2);
    list.SetLinkShown(kLinkAudio, false);
    list.viewport()->grab();
    Click(LinkPoint(0, kLinkAudio), LinkPoint(0, kLinkAudio));
    EXPECT_TRUE(clicks_.empty());
    SendMouse(list.viewport(), QEvent::MouseMove, LinkPoint(0, kLinkAudio), Qt::NoButton);
    EXPECT_NE(list.viewport()->cursor().shape(), Qt::PointingHandCursor);
    SendMouse(list.viewport(), QEvent::MouseMove, LinkPoint(0, kLinkCaption), Qt::NoButton);
    EXPECT_EQ(list.viewport()->cursor().shape(), Qt::PointingHandCursor);
    Click(LinkPoint(0, kLinkCaption), LinkPoint(0, kLinkCaption));
    EXPECT_EQ(clicks_, (std::vector<std::pair<int, int>>{{0, kLinkCaption}}));
}

TEST_F(CorvantineListBoxTest, AnEntryUpdateLooksAtFourRowsFromTheTop)
{
    TestListBox& list = Make(7, 2 * kCorvantineRowHeight);
    auto update = [&](int row) {
        list.redrawn.clear();
        Message message{CCorvantineListBox::kEntryUpdatedMessage, 0, album_[row]->entry->GetSerial(), nullptr};
        list.WindowProc(message);
        return list.redrawn;
    };
    EXPECT_EQ(update(3), std::vector<int>{3});
    EXPECT_TRUE(update(4).empty()) << "the fifth row from the top is not looked at";
    list.verticalScrollBar()->setValue(5);
    ASSERT_EQ(list.GetTopIndex(), 5);
    EXPECT_EQ(update(6), std::vector<int>{6}) << "only the two rows that follow the top";
    EXPECT_TRUE(update(1).empty());
    Message unknown{CCorvantineListBox::kEntryUpdatedMessage, 0, -12345, nullptr};
    list.redrawn.clear();
    list.WindowProc(unknown);
    EXPECT_TRUE(list.redrawn.empty());
}

TEST_F(CorvantineListBoxTest, TheProviderAnswersForTheAlbumsPicturesOnly)
{
    Make(2);
    CCorvantineThumbnail provider(browser_.get(), &album_);
    for (int outside : {-1, 2, 50}) {
        SCOPED_TRACE(outside);
        EXPECT_EQ(provider.GetItemIconIndex(outside), -1);
        EXPECT_TRUE(provider.GetItemIcon(outside, true).isNull());
        EXPECT_EQ(provider.GetItemThumbnailState(outside, 0), nullptr);
        EXPECT_EQ(provider.GetItemThumbnail(outside, 0), nullptr);
    }
    EXPECT_EQ(provider.GetItemIconIndex(1), album_[1]->entry->GetIconIndex(0));
    COLORREF back = 0, text = 0;
    {
        LockHolder<CThumbnailOptions> options(browser_->GetOptions()->GetThumbnailOptions());
        ASSERT_NE(options.Get(), nullptr);
        back = options.Get()->GetSchemeBackColor();
        text = options.Get()->GetSchemeTextColor();
    }
    EXPECT_EQ(provider.GetSchemeColor1(), back);
    EXPECT_EQ(provider.GetSchemeColor4(), text);
    CCorvantineThumbnail withoutBrowser(nullptr, &album_);
    EXPECT_EQ(withoutBrowser.GetSchemeColor1(), RGB(255, 255, 255));
}

TEST(CorvantineListBoxOnScreen, ThreePicturesWithTheirLinks)
{
    testsupport::RunOnScreenCase({.filter = "CorvantineListBoxOnScreenRun.DISABLED_ThreePictures",
                                  .screenshot = testsupport::Screenshot::OfWindow});
}

class CorvantineListBoxOnScreenRun : public CorvantineListBoxTest {};

TEST_F(CorvantineListBoxOnScreenRun, DISABLED_ThreePictures)
{
    const char* shot = std::getenv("LUMVEX_SCREENSHOT");
    ASSERT_TRUE(shot) << "run by the CorvantineListBoxOnScreen case";
    ASSERT_EQ(QGuiApplication::platformName(), "xcb");
    TestListBox& list = Make(3, 3 * kCorvantineRowHeight + 4);
    album_[0]->transition = -2;
    album_[1]->transitionName = "Fade";
    album_[1]->audioMode = 1;
    album_[2]->caption = std::string(200, 'w');
    album_[2]->audioFile = "/music/song.mp3";
    list.setCurrentRow(1);
    ASSERT_TRUE(uitest::RunUntil([&] { return page_->isVisible(); }, 10000));
    uitest::RunUntilDrawn();
    ASSERT_TRUE(page_->grab().toImage().save(QString::fromUtf8(shot)));
}

} // namespace
} // namespace filelisttest

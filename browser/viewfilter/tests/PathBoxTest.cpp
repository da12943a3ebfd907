#include "browser/viewfilter/tests/ViewFilterTestSupport.h"

#include "browser/viewfilter/PathBox.h"
#include "browser/viewfilter/ViewFilterCtrl.h"
#include "browser/viewfilter/ViewFilterResources.h"
#include "core/ShellUtils.h"
#include "platform/ui/Dialogs.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>

namespace viewfiltertest {
namespace {

using Strings = std::vector<std::string>;

class PathBoxTest : public ViewFilterTest {
protected:
    void SetUp() override
    {
        ViewFilterTest::SetUp();
        SetMessageBoxHook([this](QMessageBox& box) {
            boxes_.push_back(box.text().toStdString());
            return IDOK;
        });
    }
    void TearDown() override
    {
        DropFilter();
        pane_.reset();
        SetMessageBoxHook({});
        ViewFilterTest::TearDown();
    }
    // A filter with its strip in a pane, active on the folder.
    CViewFilterCtrl& Strip(const std::string& start)
    {
        pane_ = std::make_unique<QWidget>();
        pane_->resize(600, 400);
        MakeFilter(true, pane_.get());
        filter_->BrowseToPath(start);
        WaitIdle();
        CViewFilterCtrl* strip = filter_->GetControl();
        strip->resize(600, CViewFilterCtrl::GetHeight());
        pane_->show();
        uitest::RunPending();
        return *strip;
    }
    CPathBox& Box() { return *filter_->GetControl()->GetPathBox(); }
    Strings Items(const CPathBox& box)
    {
        Strings items;
        for (int i = 0; i < box.Combo()->count(); ++i)
            items.push_back(box.Combo()->itemText(i).toStdString());
        return items;
    }
    void Type(CPathBox& box, const std::string& text, int key = Qt::Key_Return)
    {
        box.Combo()->setEditText(QString::fromStdString(text));
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QCoreApplication::sendEvent(box.Combo()->lineEdit(), &press);
        WaitIdle();
    }
    void StoreHistory(const Strings& paths)
    {
        std::vector<std::string> items(paths.begin(), paths.end());
        const std::string value = PackComboHistory(items, 0, 0);
        RegKey key;
        key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
        key.WriteBinary("HistPaths", value.data(), static_cast<DWORD>(value.size()));
    }
    Strings StoredHistory()
    {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, kOptionsKeyPath);
        DWORD size = 0;
        std::unique_ptr<BYTE[]> data(key.ReadValueAlloc("HistPaths", &size));
        return data ? UnpackComboHistory({reinterpret_cast<const char*>(data.get()), size}) : Strings();
    }

    std::unique_ptr<QWidget> pane_;
    Strings boxes_;
};

TEST_F(PathBoxTest, TheStripIsAlways28HighAndTheExitButtonNarrowsTheBox)
{
    CViewFilterCtrl& strip = Strip(MakeFolder("a"));
    EXPECT_EQ(strip.height(), 28);
    EXPECT_EQ(strip.objectName(), "ViewFilter");
    EXPECT_EQ(Box().geometry(), QRect(5, 3, 590, 22));
    EXPECT_FALSE(strip.GetExitButton()->isVisibleTo(&strip));

    strip.SetExitButtonVisible(true);
    const int w = strip.GetExitButtonWidth();
    EXPECT_GT(w, 10);
    EXPECT_TRUE(strip.GetExitButton()->isVisibleTo(&strip));
    EXPECT_EQ(Box().width(), 590 - (w + 5));
    EXPECT_EQ(strip.GetExitButton()->geometry(), QRect(600 - w - 6, 3, w, 22));

    strip.GetExitButton()->click();
    EXPECT_EQ(browser_->CountMessages(WM_COMMAND), 1);
    EXPECT_EQ(browser_->Messages().back().second, WPARAM(ID_VIEW_FULL_SCREEN));
    strip.SetExitButtonVisible(false);
    EXPECT_EQ(Box().width(), 590);
}

TEST_F(PathBoxTest, SelectiveBrowsingPaintsTheDescriptionInPlaceOfTheBox)
{
    const std::string a = MakeFolder("a");
    CViewFilterCtrl& strip = Strip(a);
    EXPECT_TRUE(Box().isVisibleTo(&strip));
    EXPECT_EQ(Box().Combo()->currentText().toStdString(), a);
    EXPECT_TRUE(strip.toolTip().isEmpty());

    filter_->ToggleSelectiveBrowsing(true);
    WaitIdle();
    EXPECT_FALSE(Box().isVisibleTo(&strip));
    EXPECT_EQ(strip.GetShownDescription(), ViewFilterString(IDS_SELECTIVE_NO_CRITERIA));
    EXPECT_EQ(strip.toolTip().toStdString(), strip.GetShownDescription());
    const QImage selective = strip.grab().toImage();

    filter_->ToggleSelectiveBrowsing(true);
    WaitIdle();
    EXPECT_TRUE(Box().isVisibleTo(&strip));
    EXPECT_TRUE(strip.GetShownDescription().empty());
    EXPECT_TRUE(strip.toolTip().isEmpty());
    Box().hide();
    EXPECT_NE(strip.grab().toImage(), selective) << "the bold line is painted only in selective browsing";

    QMouseEvent click(QEvent::MouseButtonPress, QPointF(300, 10), QPointF(300, 10), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&strip, &click);
    EXPECT_EQ(browser_->browserFocus, 1);
}

TEST_F(PathBoxTest, EnterBrowsesATypedFolderAndRefusesAFile)
{
    const std::string a = MakeFolder("a");
    const std::string b = MakeFolder("b");
    const std::string file = WriteFile("b/p.jpg");
    Strip(a);

    Type(Box(), b);
    EXPECT_EQ(browser_->browsedFolders, std::vector<Strings>({{b}}));
    EXPECT_EQ(Paths(filter_->GetFolders()), Strings({b}));
    EXPECT_EQ(Results(), Strings({file}));
    EXPECT_EQ(Items(Box()), Strings({b, a})) << "the new folder comes back from the filter to the top";
    EXPECT_EQ(browser_->focusTimers, 1);

    Type(Box(), file);
    EXPECT_EQ(boxes_, Strings({FormatViewFilterString(IDS_CANNOT_BROWSE_FOLDER, file)}));
    EXPECT_EQ(Box().Combo()->currentText().toStdString(), b) << "the old path comes back";
    EXPECT_EQ(Paths(filter_->GetFolders()), Strings({b}));

    Box().Combo()->setEditText("typed");
    Type(Box(), "", Qt::Key_Escape);
    EXPECT_EQ(Box().Combo()->currentText().toStdString(), b);
    Type(Box(), "", Qt::Key_Tab);
    EXPECT_EQ(browser_->focusMoves, std::vector<bool>({true}));
}

TEST_F(PathBoxTest, ARevisitedPathMovesToTheTopAndCaseCounts)
{
    const std::string lower = MakeFolder("x/a"), upper = MakeFolder("x/A"), other = MakeFolder("x/b");
    Strip(lower);
    for (const std::string& path : {upper, other, lower})
        Type(Box(), path);
    EXPECT_EQ(Items(Box()), Strings({lower, other, upper}));

    filter_->SetFolders(Table({lower, other}), 0);
    EXPECT_EQ(Items(Box()).size(), 3u) << "several folders are described, not listed";
}

TEST_F(PathBoxTest, TheHistoryKeepsTwentyAndDropsVanishedFixedFolders)
{
    files::VolumeInfo stick;
    stick.root = MakeFolder("stick");
    stick.removable = true;
    volumes_.AddVolume(stick);
    Strings stored;
    for (int i = 0; i < 25; ++i)
        stored.push_back(MakeFolder("h" + std::to_string(100 + i)));
    stored[1] = dir_.file("gone");
    stored[2] = dir_.file("stick/photos");
    StoreHistory(stored);
    {
        CPathBox box(browser_.get(), nullptr);
        Strings expected = stored;
        expected.erase(expected.begin() + 1);
        EXPECT_EQ(Items(box), expected) << "a vanished folder on a removable drive stays";
    }
    Strings expected = stored;
    expected.erase(expected.begin() + 1);
    expected.resize(20);
    EXPECT_EQ(StoredHistory(), expected);

    SetOption(&COptions::GetBrowserOptions, [](CBrowserOptions& o) { o.clearHistoryOnExit = 1; });
    { CPathBox box(browser_.get(), nullptr); }
    CPathBox next(browser_.get(), nullptr);
    EXPECT_EQ(next.Combo()->count(), 0);
}

} // namespace
} // namespace viewfiltertest

#include "comparator/addfile/AddFileBar.h"
#include "model/EntryClipboard.h"

#include "platform/ui/LayoutCheck.h"
#include "platform/ui/TestHarness.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QDropEvent>
#include <QListView>
#include <QMainWindow>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QUrl>

#include <gtest/gtest.h>

#include <fstream>

namespace {

class AddFileBarTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(), {LUMVEX_SCRIPT_MODULE});
        ASSERT_NE(manager_, nullptr);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        owner_ = new QMainWindow;
        SetMessageProc(WindowHandle(owner_), [this](Message& m) {
            heard_.push_back({m.message, m.wParam, m.lParam});
            if (m.message == WM_ADDFILE_REMOVED)
                removedPath_ = reinterpret_cast<const char*>(m.wParam);
            return LRESULT{0};
        });
    }

    void TearDown() override
    {
        delete pane_;
        delete owner_;
    }

    CAddFileBar& Pane(AddFileVariant variant = AddFileVariant::Comparator)
    {
        pane_ = new CAddFileBar(*manager_, owner_, variant);
        owner_->addDockWidget(Qt::LeftDockWidgetArea, pane_);
        owner_->resize(600, 400);
        owner_->show();
        return *pane_;
    }

    std::string Picture(const std::string& name)
    {
        const std::string path = files_.file(name);
        std::ofstream(path, std::ios::binary) << "LVXS w=8 h=8";
        return path;
    }

    struct Heard {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    testsupport::TempDir plugIns_;
    testsupport::TempDir journal_;
    testsupport::TempDir files_;
    std::unique_ptr<PlugInManager> manager_;
    QPointer<QMainWindow> owner_;
    CAddFileBar* pane_ = nullptr;
    std::vector<Heard> heard_;
    std::string removedPath_;
};

TEST_F(AddFileBarTest, TheComparatorsListShowsSingleSelection100By80Thumbnails)
{
    CAddFileView* list = Pane().List();
    EXPECT_EQ(list->GetViewMode(), kViewThumbnails);
    EXPECT_EQ(list->GetThumbWidth(), 100);
    EXPECT_EQ(list->GetThumbHeight(), 80);
    EXPECT_EQ(list->GetSpacing(), 8);
    EXPECT_EQ(list->IconView()->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_TRUE(list->InfoTipsEnabled());
}

TEST_F(AddFileBarTest, ConfirmIsPostedAndRemovalIsSentToTheOwner)
{
    CAddFileBar& pane = Pane();
    pane.SetOwner(owner_);
    CAddFileView* list = pane.List();
    const std::string a = Picture("a.lvs");
    list->AddFiles({a}, false);

    list->SelectItem(0);
    list->OnDoubleClick(QPoint(-100, -100));
    EXPECT_TRUE(heard_.empty()) << "posted, not sent";
    ASSERT_TRUE(uitest::RunUntil([&] { return !heard_.empty(); }));
    EXPECT_EQ(heard_[0].message, UINT(WM_ADDFILE_CONFIRM));
    EXPECT_EQ(heard_[0].wParam, 0u);
    EXPECT_EQ(heard_[0].lParam, 0);

    heard_.clear();
    list->SelectItem(0);
    list->RemoveSelected(1);
    ASSERT_EQ(heard_.size(), 1u);
    EXPECT_EQ(heard_[0].message, UINT(WM_ADDFILE_REMOVED));
    EXPECT_EQ(removedPath_, a);
    EXPECT_EQ(heard_[0].lParam, 1);
}

TEST_F(AddFileBarTest, WithoutAnOwnerNothingIsRelayed)
{
    CAddFileBar& pane = Pane();
    pane.List()->AddFiles({Picture("a.lvs")}, false);
    pane.List()->SelectItem(0);
    pane.List()->RemoveSelected(0);
    CAddFileButtonBar buttons(pane, owner_);
    buttons.OnCommand(CAddFileButtonBar::ID_CONFIRM);
    buttons.OnCommand(CAddFileButtonBar::ID_CANCEL);
    uitest::RunPending();
    EXPECT_TRUE(heard_.empty());
    EXPECT_TRUE(IsWindow(WindowHandle(owner_)));
}

TEST_F(AddFileBarTest, OkPostsConfirmAndCancelDestroysTheOwner)
{
    CAddFileBar& pane = Pane();
    pane.SetOwner(owner_);
    auto* buttons = new CAddFileButtonBar(pane, owner_);
    owner_->setStatusBar(buttons);
    buttons->Button(CAddFileButtonBar::ID_CONFIRM)->click();
    ASSERT_TRUE(uitest::RunUntil([&] { return !heard_.empty(); }));
    EXPECT_EQ(heard_[0].message, UINT(WM_ADDFILE_CONFIRM));

    const HWND owner = WindowHandle(owner_);
    SendMessage(WindowHandle(buttons), WM_COMMAND, CAddFileButtonBar::ID_CANCEL, 0);
    EXPECT_FALSE(IsWindow(owner));
    pane_ = nullptr; // went with its owner
    uitest::DeleteDeferred();
    EXPECT_TRUE(owner_.isNull());
}

TEST_F(AddFileBarTest, TagAllAndUntagAllActOnEveryItem)
{
    CAddFileBar& pane = Pane();
    CAddFileButtonBar buttons(pane, owner_);
    buttons.Button(CAddFileButtonBar::ID_TAG_ALL)->click(); // an empty list: nothing to do
    pane.List()->AddFiles({Picture("a.lvs"), Picture("b.lvs"), Picture("c.lvs")}, false);
    buttons.Button(CAddFileButtonBar::ID_TAG_ALL)->click();
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(pane.List()->IsTagged(i));
    buttons.Button(CAddFileButtonBar::ID_UNTAG_ALL)->click();
    for (int i = 0; i < 3; ++i)
        EXPECT_FALSE(pane.List()->IsTagged(i));
}

TEST_F(AddFileBarTest, OkAndCancelStayAnchoredToTheRightEdge)
{
    CAddFileBar& pane = Pane();
    auto* buttons = new CAddFileButtonBar(pane, owner_);
    owner_->setStatusBar(buttons);
    for (int width : {600, 900, 420}) {
        owner_->resize(width, 400);
        QApplication::processEvents();
        SCOPED_TRACE(width);
        const int w = buttons->width(), h = buttons->height();
        EXPECT_GE(h, CAddFileButtonBar::kHeight);
        const QRect ok = buttons->Button(CAddFileButtonBar::ID_CONFIRM)->geometry();
        EXPECT_EQ(ok, QRect(w - 175, ok.top(), 80, ok.height()));
        EXPECT_EQ(buttons->Button(CAddFileButtonBar::ID_CANCEL)->geometry(), QRect(w - 95, ok.top(), 80, ok.height()));
        EXPECT_EQ(buttons->Button(CAddFileButtonBar::ID_TAG_ALL)->geometry().topLeft(), QPoint(0, ok.top()));
        EXPECT_TRUE(buttons->rect().contains(ok));
        EXPECT_EQ(buttons->Button(CAddFileButtonBar::ID_UNTAG_ALL)->geometry().left(),
                  buttons->Button(CAddFileButtonBar::ID_TAG_ALL)->geometry().right() + 1);
    }
}

TEST_F(AddFileBarTest, ThePhotoEditorsPaneAddsDroppedFilesAtTheEnd)
{
    CAddFileBar& pane = Pane(AddFileVariant::PhotoEditor);
    CAddFileView* list = pane.List();
    EXPECT_EQ(list->GetThumbWidth(), 75);
    EXPECT_EQ(list->GetSpacing(), 5);
    EXPECT_EQ(list->IconView()->selectionMode(), QAbstractItemView::ExtendedSelection);
    const std::string a = Picture("a.lvs"), b = Picture("b.lvs");
    list->AddFiles({a}, false);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(b))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&pane, &enter);
    ASSERT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&pane, &drop);
    ASSERT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemPath(1), b);
    EXPECT_TRUE(list->GetSelectedItems().empty());
}

// The list leaves another program's drag to the pane around it, which takes files in the
// photo editor; the list itself adds nothing from it.
TEST_F(AddFileBarTest, TheListLeavesAnotherProgramsDragToThePane)
{
    CAddFileView* list = Pane(AddFileVariant::PhotoEditor).List();
    const std::string a = Picture("a.lvs"), b = Picture("b.lvs");
    list->AddFiles({a}, false);
    EXPECT_EQ(list->OnDrop(QPoint(100, 100)), DWORD(DROPEFFECT_NONE)) << "not the list's own drag";
    ASSERT_EQ(list->GetItemCount(), 1);

    QMimeData data;
    data.setUrls({QUrl::fromLocalFile(QString::fromStdString(b))});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->Viewport(), &enter);
    EXPECT_TRUE(enter.isAccepted()) << "the pane took it";
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(list->Viewport(), &drop);
    EXPECT_EQ(list->GetItemCount(), 2);
    EXPECT_EQ(list->GetItemPath(1), b);
}

// "全部標記" and "全部取消標記" at the bar's left, 確定 and 取消 at its right: each whole inside the
// bar, none over another, each wide and high enough for its text.
TEST_F(AddFileBarTest, TheButtonBarShowsItsButtonsWhole)
{
    CAddFileBar& pane = Pane();
    auto* buttons = new CAddFileButtonBar(pane, owner_);
    owner_->setStatusBar(buttons);
    uitest::RunPending();
    ASSERT_TRUE(buttons->isVisible());
    for (const std::string& fault : CheckLayout(buttons))
        ADD_FAILURE() << fault;
}

} // namespace

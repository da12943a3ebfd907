// The add-file list under the user's hand: tag-box clicks, double-click, keys, the context
// menus of both programs, info tips, the Open dialog's folder and moving items by dragging.

#include "comparator/addfile/AddFileView.h"

#include "imageview/OpenImageDialog.h"
#include "model/EntryClipboard.h"
#include "model/testing/TestContext.h"
#include "platform/files/Paths.h"
#include "platform/settings/Registry.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "platform/ui/TestKeys.h"
#include "plugins/host/testing/TestPlugInManager.h"
#include "testsupport/TempDir.h"

#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>

namespace {

void SendMouse(QWidget* widget, QEvent::Type type, const QPoint& at, Qt::MouseButtons buttons)
{
    const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
    QMouseEvent event(type, QPointF(at), QPointF(widget->mapToGlobal(at)), button, buttons, Qt::NoModifier);
    QCoreApplication::sendEvent(widget, &event);
}
void Press(QWidget* w, const QPoint& at) { SendMouse(w, QEvent::MouseButtonPress, at, Qt::LeftButton); }
void Move(QWidget* w, const QPoint& at) { SendMouse(w, QEvent::MouseMove, at, Qt::LeftButton); }
void Release(QWidget* w, const QPoint& at) { SendMouse(w, QEvent::MouseButtonRelease, at, Qt::NoButton); }
void Click(QWidget* w, const QPoint& at)
{
    Press(w, at);
    Release(w, at);
}

// Menus, the Open dialog and the drag loop answer as the case scripts them.
class ScriptedView : public CAddFileView {
public:
    using CAddFileView::CAddFileView;

    UINT TrackContextMenu(QMenu& menu, const QPoint&) override
    {
        shown.clear();
        for (QAction* action : menu.actions())
            if (!action->isSeparator())
                shown.push_back({action->data().toUInt(), action->isEnabled()});
        return choice;
    }
    int RunOpenDialog(OpenImageDialog& dialog) override
    {
        openedIn.push_back(dialog.initialFolder);
        dialog.files = chosen;
        return chosen.empty() ? 0 : 1;
    }
    DWORD RunDrag(CDropSource&, DWORD) override { return duringDrag ? duringDrag() : DWORD(DROPEFFECT_NONE); }

    struct Shown {
        UINT id;
        bool enabled;
    };
    std::vector<Shown> shown;
    UINT choice = 0;
    std::vector<std::string> chosen;
    std::vector<std::string> openedIn;
    std::function<DWORD()> duringDrag;
};

class AddFileInputTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        manager_ = plugintest::StartPlugInManager(plugIns_.path(), journal_.path(), {LUMVEX_SCRIPT_MODULE});
        ASSERT_NE(manager_, nullptr);
        manager_->ScanFolders(PlugInManager::kAllFamilies);
        view_ = std::make_unique<ScriptedView>(*manager_);
        view_->resize(600, 400);
        view_->SetViewMode(kViewThumbnails);
        view_->SetThumbSize(100, 80, 10, true);
        view_->show();
        SetMessageProc(WindowHandle(&parent_), [this](Message& m) {
            heard_.push_back(m.message);
            return LRESULT{0};
        });
        view_->SetNotifyWindow(WindowHandle(&parent_));
    }

    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        view_.reset();
    }

    std::string Picture(const std::string& name)
    {
        const std::string path = files_.file(name);
        std::ofstream(path, std::ios::binary) << "LVXS w=8 h=8";
        return path;
    }

    // n pictures, listed with their entries.
    void List(int n)
    {
        std::vector<std::string> paths;
        CDirRefTable entries;
        for (int i = 0; i < n; ++i) {
            paths.push_back(Picture("p" + std::to_string(i) + ".lvs"));
            entries.Add(context_.GetEntry(paths.back()));
        }
        view_->AddFiles(paths, false);
        view_->SetEntries(entries);
        uitest::RunPending();
    }

    std::vector<bool> Tags() const
    {
        std::vector<bool> tags;
        for (int i = 0; i < view_->GetItemCount(); ++i)
            tags.push_back(view_->IsTagged(i));
        return tags;
    }

    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (int i = 0; i < view_->GetItemCount(); ++i)
            names.emplace_back(files::FileName(view_->GetItemPath(i)));
        return names;
    }

    QPoint InTagBox(int index) const { return view_->GetItemIconRect(index).topLeft() + QPoint(4, 4); }
    QPoint Centre(int index) const { return view_->GetItemBounds(index).center(); }

    testsupport::TempDir plugIns_;
    testsupport::TempDir journal_;
    testsupport::TempDir files_;
    std::unique_ptr<PlugInManager> manager_;
    modeltest::TestDataManagerContext context_;
    std::unique_ptr<ScriptedView> view_;
    QObject parent_;
    std::vector<UINT> heard_;
};

TEST_F(AddFileInputTest, ClicksToggleOnlyTheTagBoxThatIsHit)
{
    List(3);
    struct Case {
        const char* name;
        std::function<QPoint()> point;
        std::vector<bool> tags;
    } const cases[] = {
        {"the middle of a picture", [&] { return Centre(1); }, {false, false, false}},
        {"the empty ground", [&] { return QPoint(590, 390); }, {false, false, false}},
        {"the second item's tag box", [&] { return InTagBox(1); }, {false, true, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        view_->UntagAll();
        Click(view_->Viewport(), c.point());
        EXPECT_EQ(Tags(), c.tags);
    }
    view_->SetTagBoxesHidden(true);
    EXPECT_EQ(view_->OnClick(InTagBox(0)), 0) << "hidden boxes take no click";
}

TEST_F(AddFileInputTest, DoubleClickConfirmsOnlyOffTheTagBox)
{
    List(3);
    view_->SetTag(0, true, false);
    view_->SetTag(2, true, false);
    view_->SelectItem(1);

    view_->OnDoubleClick(InTagBox(1));
    EXPECT_EQ(Tags(), (std::vector<bool>{true, true, true})) << "the box toggled";
    EXPECT_TRUE(heard_.empty()) << "no confirm";

    view_->OnDoubleClick(Centre(1));
    EXPECT_EQ(Tags(), (std::vector<bool>{false, true, false})) << "only that item stays tagged";
    EXPECT_EQ(heard_, std::vector<UINT>{WM_ADDFILE_CONFIRM});
}

TEST_F(AddFileInputTest, KeysSelectAllAndRemove)
{
    List(3);
    uitest::PressKey(view_->IconView(), Qt::Key_A, Qt::NoModifier, "a");
    EXPECT_LT(view_->GetSelectedItems().size(), 3u) << "A alone";
    uitest::PressKey(view_->IconView(), Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(view_->GetSelectedItems().size(), 3u);

    view_->ClearSelection();
    view_->SelectItem(1);
    uitest::PressKey(view_->IconView(), Qt::Key_Delete);
    EXPECT_EQ(Names(), (std::vector<std::string>{"p0.lvs", "p2.lvs"}));
}

TEST_F(AddFileInputTest, EachProgramShowsItsOwnMenu)
{
    List(2);
    view_->SelectItem(0);
    view_->OnContextMenu(Centre(0), QPoint());
    std::vector<UINT> ids;
    for (const auto& item : view_->shown)
        ids.push_back(item.id);
    EXPECT_EQ(ids, (std::vector<UINT>{ID_ADDFILE_SENDTOVIEW, ID_ADDFILE_REMOVE, ID_ADDFILE_DELETE,
                                      ID_ADDFILE_SMALLVIEW, ID_ADDFILE_TAG, ID_ADDFILE_UNTAG}));

    view_->SetPhotoEditorHost(true);
    view_->OnContextMenu(Centre(0), QPoint());
    ids.clear();
    for (const auto& item : view_->shown)
        ids.push_back(item.id);
    EXPECT_EQ(ids, (std::vector<UINT>{ID_ADDFILE_ADD, ID_ADDFILE_REMOVE, ID_ADDFILE_SMALLVIEW, ID_ADDFILE_SELECTALL,
                                      ID_ADDFILE_TAG, ID_ADDFILE_UNTAG, ID_ADDFILE_SAVEAS, ID_ADDFILE_RESTORE,
                                      ID_ADDFILE_PRINTALL, ID_ADDFILE_OPENNEW, ID_ADDFILE_CLEAR}));
}

TEST_F(AddFileInputTest, WithOneItemRemoveDeleteAndSendToViewAreGreyed)
{
    List(1);
    view_->SelectItem(0);
    struct Case {
        UINT id;
        bool enabled;
    } const cases[] = {
        {ID_ADDFILE_SENDTOVIEW, false}, {ID_ADDFILE_REMOVE, false}, {ID_ADDFILE_DELETE, false},
        {ID_ADDFILE_SMALLVIEW, true},   {ID_ADDFILE_TAG, true},     {ID_ADDFILE_UNTAG, false},
    };
    view_->OnContextMenu(Centre(0), QPoint());
    ASSERT_EQ(view_->shown.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].id);
        EXPECT_EQ(view_->shown[i].id, cases[i].id);
        EXPECT_EQ(view_->shown[i].enabled, cases[i].enabled);
    }
}

TEST_F(AddFileInputTest, TheMenusTagCommandTagsTheSelection)
{
    List(2);
    view_->SelectItem(1);
    view_->choice = ID_ADDFILE_TAG;
    view_->OnContextMenu(Centre(1), QPoint());
    EXPECT_EQ(Tags(), (std::vector<bool>{false, true}));
}

TEST_F(AddFileInputTest, InfoTipIsCutOnACharacterBoundary)
{
    // Folders of three-byte characters make the path far longer than a tip holds.
    std::string folder = files_.path();
    for (int i = 0; i < 4; ++i) {
        folder += "/" + std::string(40, 'x') + std::string("影像影像影像影像影像影像影像影像影像影像影像影像影像");
        std::filesystem::create_directory(folder);
    }
    const std::string path = folder + "/相片.lvs";
    std::ofstream(path, std::ios::binary) << "LVXS w=8 h=8";
    view_->AddFiles({path}, false);
    ASSERT_EQ(view_->GetItemCount(), 1);

    const std::string tip = view_->GetInfoTip(0);
    EXPECT_LE(tip.size(), 511u);
    EXPECT_GT(tip.size(), 505u);
    EXPECT_EQ(path.compare(0, tip.size(), tip), 0);
    EXPECT_EQ(QString::fromUtf8(tip.c_str(), int(tip.size())).toUtf8().toStdString(), tip) << "whole characters";
}

TEST_F(AddFileInputTest, TheOpenDialogStartsInPicturesThenWhereFilesCameFrom)
{
    const std::string key = "Software\\Tests\\AddFile";
    RegDeleteTree(HKEY_CURRENT_USER, key.c_str());
    view_->SetSettingsKey(key);
    testsupport::TempDir other;
    const std::string elsewhere = other.file("far.lvs");
    std::ofstream(elsewhere, std::ios::binary) << "LVXS w=8 h=8";

    view_->chosen = {elsewhere};
    view_->RunMenuCommand(ID_ADDFILE_ADD, QPoint());
    view_->chosen.clear();
    view_->RunMenuCommand(ID_ADDFILE_ADD, QPoint());

    ASSERT_EQ(view_->openedIn.size(), 2u);
    EXPECT_EQ(view_->openedIn[0], shell::GetSpecialFolder(shell::SpecialFolder::Pictures));
    EXPECT_EQ(view_->openedIn[1], other.path());
    EXPECT_EQ(view_->GetItemPath(0), elsewhere);
}

TEST_F(AddFileInputTest, OkWithoutFilesWarns)
{
    int boxes = 0;
    SetMessageBoxHook([&](QMessageBox&) { return ++boxes, IDOK; });
    struct NoFiles : ScriptedView {
        using ScriptedView::ScriptedView;
        int RunOpenDialog(OpenImageDialog&) override { return 1; }
    } view(*manager_);
    view.AddFromOpenDialog();
    EXPECT_EQ(boxes, 1);
}

TEST_F(AddFileInputTest, DraggingAnItemBeforeTheFirstMovesIt)
{
    List(3);
    view_->SelectItem(2);
    const QPoint press = Centre(2);
    view_->duringDrag = [&] {
        const QPoint over = view_->GetItemBounds(0).topLeft() + QPoint(3, 10);
        EXPECT_EQ(view_->OnDragOver(over), DWORD(DROPEFFECT_COPY));
        EXPECT_TRUE(view_->IsMarkShown());
        EXPECT_EQ(view_->GetInsertionItem(), 0);
        return view_->OnDrop(over);
    };
    Press(view_->Viewport(), press);
    Move(view_->Viewport(), press + QPoint(30, 0));
    Release(view_->Viewport(), press + QPoint(30, 0));
    EXPECT_EQ(Names(), (std::vector<std::string>{"p2.lvs", "p0.lvs", "p1.lvs"}));
    EXPECT_EQ(view_->GetEntries()[0]->GetPath(0), view_->GetItemPath(0)) << "the entries move with the items";
    EXPECT_FALSE(view_->IsMarkShown());
    EXPECT_FALSE(view_->IsDraggingFromHere());
}

TEST_F(AddFileInputTest, ADropNearThePressOrFromElsewhereMovesNothing)
{
    List(3);
    view_->SelectItem(2);
    const QPoint press = Centre(2);
    Press(view_->Viewport(), press);
    view_->duringDrag = [&] {
        EXPECT_EQ(view_->OnDragOver(press + QPoint(20, -20)), DWORD(DROPEFFECT_NONE));
        return view_->OnDrop(press + QPoint(20, -20));
    };
    view_->BeginDrag();
    EXPECT_EQ(Names(), (std::vector<std::string>{"p0.lvs", "p1.lvs", "p2.lvs"})) << "within 24 pixels";

    // Files another program drops: the list takes none of them and moves nothing.
    const std::string foreign = Picture("foreign.lvs");
    EXPECT_EQ(view_->OnDragOver(Centre(0) - QPoint(30, 0)), DWORD(DROPEFFECT_COPY));
    EXPECT_EQ(view_->OnDrop(Centre(0) - QPoint(30, 0)), DWORD(DROPEFFECT_NONE));
    EXPECT_EQ(Names(), (std::vector<std::string>{"p0.lvs", "p1.lvs", "p2.lvs"}));
    EXPECT_FALSE(view_->IsMarkShown());
}

TEST_F(AddFileInputTest, TheInsertionMarkIsARedLineBetweenCells)
{
    List(2);
    const int s = view_->GetItemSpacing().width();
    const QRect icon = view_->GetItemIconRect(1);
    view_->DrawInsertMark(1, false);
    ASSERT_TRUE(view_->IsMarkShown());
    const QRect line = view_->GetMarkRects()[0];
    EXPECT_EQ(line.left(), icon.left() + icon.width() / 2 + (1 - s) / 2 - 1) << "half a cell before the item";
    EXPECT_EQ(line.width(), 3);
    const QImage shot = view_->Viewport()->grab().toImage();
    EXPECT_EQ(shot.pixelColor(line.center()), QColor(Qt::red));

    view_->DrawInsertMark(-1, false);
    const QRect last = view_->GetItemIconRect(view_->LastItem());
    EXPECT_EQ(view_->GetMarkRects()[0].left(), last.left() + last.width() / 2 + (s + 1) / 2 - 1) << "after the last";
    view_->DrawInsertMark(-1, true);
    EXPECT_NE(view_->Viewport()->grab().toImage().pixelColor(line.center()), QColor(Qt::red)) << "erased";
}

TEST_F(AddFileInputTest, OnlyThePhotoEditorsEmptyListShowsAHint)
{
    EXPECT_TRUE(view_->GetEmptyHint().isEmpty()) << "the main program has no hint";
    view_->SetPhotoEditorHost(true);
    EXPECT_FALSE(view_->GetEmptyHint().isEmpty());
    const QImage shot = view_->Viewport()->grab().toImage();
    std::set<QRgb> colours;
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < shot.width(); ++x)
            colours.insert(shot.pixel(x, y));
    EXPECT_GT(colours.size(), 1u) << "the hint is drawn at the top";
}

TEST_F(AddFileInputTest, PhotoEditorDoubleClickOpensThePictureInTheEditor)
{
    List(2);
    std::vector<std::string> opened;
    view_->SetPhotoEditorHost(true);
    QWidget host;
    view_->SetOwnerWindow(&host);
    SetMessageProc(WindowHandle(&host), [&](Message& m) {
        if (m.message == WM_ADDFILE_OPENFILE)
            if (const std::string* path = m.PayloadAs<std::string>())
                opened.push_back(*path);
        return LRESULT{0};
    });
    view_->SelectItem(1);
    view_->OnDoubleClick(Centre(1));
    ASSERT_TRUE(uitest::RunUntil([&] { return !opened.empty(); }));
    EXPECT_EQ(opened[0], view_->GetItemPath(1));
    EXPECT_FALSE(view_->IsTagged(1)) << "no confirm in the editor";
    EXPECT_EQ(heard_, std::vector<UINT>{WM_ADDFILE_PRINTALL});
}

} // namespace

// The editor window's task panel, Options sheet, photo wizard and about box as the window runs them,
// and the pages of its Filter menu at every text scale.
#include "EditorTestFiles.h"
#include "photoeditor/EditorWindows.h"
#include "photoeditor/filters/AdobePlugInManager.h"
#include "photoeditor/frame/EditorFrame.h"
#include "photoeditor/frame/EditorResources.h"
#include "photoeditor/frame/FilterMenu.h"
#include "photoeditor/frame/OptionsDlg.h"
#include "photoeditor/frame/PhotoWizard.h"
#include "photoeditor/frame/TaskPanel.h"
#include "photoeditor/tools/ToolOptionsBar.h"

#include "browser/panes/DockingShells.h"
#include "core/RegKey.h"
#include "editing/EditMgr.h"
#include "editing/PreviewWnd.h"
#include "editing/panel/EditPanelDlg.h"
#include "editing/panel/FilterDlg.h"
#include "editing/panel/PanelResources.h"
#include "imaging/Dib.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/TestGrab.h"
#include "platform/ui/TestHarness.h"
#include "platform/ui/TestLayout.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QDockWidget>

#include <gtest/gtest.h>

namespace {

class EditorPanelsTest : public ::testing::Test {
protected:
    void SetUp() override { uitest::TestApplication(); }
    void TearDown() override
    {
        SetDialogShownHook({});
        list.reset();
        uitest::DeleteDeferred();
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kPhotoEditorSettingsPath);
    }

    static PictureHolder Picture()
    {
        PictureHolder dib(new Dib);
        EXPECT_TRUE(dib->Create(64, 48, 24));
        return dib;
    }

    editortest::TestPlugIns plugIns_;
    std::unique_ptr<EditorWindowList> list = [this] {
        auto made = std::make_unique<EditorWindowList>();
        made->SetPlugIns(&plugIns_.Get());
        return made;
    }();
};

// The window's "PreviewBar" pane holds the manager's before/after bar and tells the manager
// whether anyone can see it.
TEST_F(EditorPanelsTest, PreviewPaneHoldsTheManagersBarAndReportsItsVisibility)
{
    CQORPhotoEditorFrame* frame = list->OpenNewWindow();
    frame->AttachPicture(Picture());
    frame->show();
    CEditMgr* manager = frame->EditMgr();
    ASSERT_NE(manager, nullptr);
    auto* pane = dynamic_cast<CPreviewWnd*>(frame->FindPane("PreviewBar"));
    ASSERT_NE(pane, nullptr);
    EXPECT_EQ(pane->GetPreviewBar(), manager->GetPreviewBar());
    EXPECT_EQ(pane->widget(), pane->GetPreviewBar());
    pane->show();
    EXPECT_TRUE(manager->IsPreviewVisible());
    pane->hide();
    EXPECT_FALSE(manager->IsPreviewVisible());
}

TEST_F(EditorPanelsTest, TaskPanelShowsTheStartUpFaceWhileTheWindowIsEmpty)
{
    CQORPhotoEditorFrame* frame = list->OpenNewWindow();
    CTaskPanel* panel = frame->TaskPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(frame->TaskPanelPane()->windowTitle().toStdString(), "一般工作");
    EXPECT_TRUE(panel->IsStartupFaceShown());
    frame->AttachPicture(Picture());
    EXPECT_FALSE(panel->IsStartupFaceShown());
    // The hand tool has no options: the third group shows the file tasks.
    frame->SelectTool(kToolHand);
    EXPECT_FALSE(panel->IsToolOptionsShown());
    EXPECT_EQ(panel->FileTasksGroup()->Window(), panel->FileTasksPage());
    frame->OnCommand(1070); // pencil
    EXPECT_TRUE(panel->IsToolOptionsShown());
    EXPECT_EQ(panel->FileTasksGroup()->Window(), static_cast<QWidget*>(frame->ToolOptions()));
    EXPECT_EQ(panel->FileTasksGroup()->Caption(), "工具選項 - 鉛筆");
    EXPECT_EQ(frame->ClosePicture(), IDOK);
    EXPECT_TRUE(panel->IsStartupFaceShown());
}

TEST_F(EditorPanelsTest, PanelAndToolOptionsCommandsShowAndSwitchThePanel)
{
    CQORPhotoEditorFrame* frame = list->OpenNewWindow();
    frame->AttachPicture(Picture());
    frame->SelectTool(kToolHand);
    QDockWidget* pane = frame->TaskPanelPane();
    pane->hide();
    frame->OnCommand(1189);
    EXPECT_FALSE(pane->isHidden());
    frame->OnCommand(1189);
    EXPECT_TRUE(pane->isHidden());
    // Tool options on a hidden panel show the panel with the options.
    frame->OnCommand(1102);
    EXPECT_FALSE(pane->isHidden());
    EXPECT_TRUE(frame->TaskPanel()->IsToolOptionsShown());
    frame->OnCommand(1102);
    EXPECT_FALSE(frame->TaskPanel()->IsToolOptionsShown());
    EXPECT_EQ(frame->TaskPanel()->FileTasksGroup()->Window(), frame->TaskPanel()->FileTasksPage());
}

TEST_F(EditorPanelsTest, OptionsSheetRunsForTheWindowAndCustomizeOnlyInTheFirst)
{
    CQORPhotoEditorFrame* first = list->OpenNewWindow();
    CQORPhotoEditorFrame* second = list->OpenNewWindow();
    std::vector<bool> customizable;
    SetDialogShownHook([&customizable](HWND dialog) {
        auto* sheet = dynamic_cast<COptionsDlg*>(WidgetFromHandle(dialog));
        ASSERT_NE(sheet, nullptr);
        QWidget* page = sheet->Page(0);
        customizable.push_back(GetDlgItem(page, IDC_PE_OPT_CUSTOMIZE)->isEnabled());
        if (auto* text = qobject_cast<QAbstractButton*>(GetDlgItem(page, IDC_PE_OPT_MAIN_TEXT)))
            text->click();
        sheet->OnOK();
    });
    first->OnCommand(ID_PE_OPTIONS);
    second->OnCommand(ID_PE_OPTIONS);
    EXPECT_EQ(customizable, (std::vector<bool>{true, false}));
    EXPECT_EQ(first->Options().MainToolBarText, 1);
    EXPECT_EQ(first->MainToolBar()->toolButtonStyle(), Qt::ToolButtonTextUnderIcon);
}

TEST_F(EditorPanelsTest, WizardStartsFromItsCommandAndEndsWithItsMessage)
{
    CQORPhotoEditorFrame* frame = list->OpenNewWindow();
    frame->AttachPicture(Picture());
    int answer = IDCANCEL;
    SetDialogShownHook([&answer](HWND dialog) { EndDialog(dialog, answer); });
    frame->OnCommand(ID_PE_PHOTO_WIZARD);
    EXPECT_EQ(frame->PhotoWizard(), nullptr);
    answer = 0;
    frame->OnCommand(ID_PE_PHOTO_WIZARD);
    ASSERT_NE(frame->PhotoWizard(), nullptr);
    EXPECT_EQ(frame->PhotoWizard()->Mode(), 0);
    EXPECT_EQ(frame->PhotoWizard()->StepCount(), 7);
    // The wizard's own buttons lead: the manager knows it runs and opens pages without the
    // panel's buttons; each step opens its sheet of the editing library by name.
    CEditMgr* manager = frame->EditMgr();
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(manager->IsWizardRunning(), 1);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(manager->ShowSwitch(i), 0) << i;
    EXPECT_EQ(frame->OpenPageName(), "ROTATE");
    EXPECT_TRUE(manager->IsCurrentPageReady());
    frame->PhotoWizard()->OnSkip();
    EXPECT_EQ(frame->OpenPageName(), "CROP");
    frame->PhotoWizard()->OnSkip();
    frame->PhotoWizard()->OnSkip();
    frame->PhotoWizard()->OnSkip();
    EXPECT_EQ(frame->OpenPageName(), "COLOR");
    frame->PhotoWizard()->OnCancel();
    QCoreApplication::processEvents();
    EXPECT_EQ(frame->PhotoWizard(), nullptr);
    EXPECT_EQ(manager->IsWizardRunning(), 0);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(manager->ShowSwitch(i), 1) << i;
}

TEST_F(EditorPanelsTest, AboutShowsThePhotoEditorsBox)
{
    CQORPhotoEditorFrame* frame = list->OpenNewWindow();
    std::string title;
    SetDialogShownHook([&title](HWND dialog) {
        title = WidgetFromHandle(dialog)->windowTitle().toStdString();
        EndDialog(dialog, IDOK);
    });
    frame->OnCommand(1011);
    EXPECT_NE(title.find("QOR Photo Editor"), std::string::npos) << title;
}

class CountingCatalogue : public IPhotoshopFilterCatalogue {
public:
    bool HasScanned() const override { return scans > 0; }
    void Rescan(const std::function<void(int, int)>&) override { ++scans; }
    std::vector<PhotoshopFilterModule> Modules() const override { return {}; }
    filters::AdobePlugInManager* FolderList() override { return &folders; }
    int scans = 0;
    filters::AdobePlugInManager folders{"Software\\Qor Systems\\EditorPanelsTest"};
};

TEST_F(EditorPanelsTest, OptionsOkRescansAfterAnyFolderEditAndDropsUndoWhenSwitchedOff)
{
    CQORPhotoEditorFrame* frame = list->OpenNewWindow();
    frame->AttachPicture(Picture());
    PictureHolder changed = Picture();
    ASSERT_EQ(frame->RecordPictureChange(changed.release(), nullptr, "Change", false), 1);
    ASSERT_FALSE(frame->History().Undos().empty());
    CountingCatalogue catalogue;
    SetPhotoshopFilterCatalogue(&catalogue);
    SetPluginFolderPicker([](QWidget*, std::string&) { return false; });
    SetDialogShownHook([](HWND dialog) {
        auto* sheet = dynamic_cast<COptionsDlg*>(WidgetFromHandle(dialog));
        ASSERT_NE(sheet, nullptr);
        sheet->SetActivePage(1);
        if (auto* add = qobject_cast<QAbstractButton*>(GetDlgItem(sheet->Page(1), IDC_PE_OPT_ADD_PATH)))
            add->click();
        sheet->SetActivePage(2);
        if (auto* undo = qobject_cast<QAbstractButton*>(GetDlgItem(sheet->Page(2), IDC_PE_OPT_UNDO_ACTIVE)))
            undo->click();
        sheet->OnOK();
    });
    frame->OnCommand(ID_PE_OPTIONS);
    SetPluginFolderPicker({});
    SetPhotoshopFilterCatalogue(nullptr);
    EXPECT_EQ(catalogue.scans, 1);
    EXPECT_EQ(frame->Options().UndoActive, 0);
    EXPECT_TRUE(frame->History().Undos().empty());
}

// Every Options page, both faces of the task panel and the wizard's first step draw something;
// the grabs are kept beside the test's files.
TEST_F(EditorPanelsTest, PanelsAndPagesAreDrawn)
{
    const std::string dir = ::testing::TempDir();
    CQORPhotoEditorFrame* frame = list->OpenNewWindow();
    frame->resize(900, 700);
    frame->TaskPanelPane()->show();
    std::vector<std::string> kept;
    SetDialogShownHook([&](HWND dialog) {
        QWidget* box = WidgetFromHandle(dialog);
        if (auto* sheet = dynamic_cast<COptionsDlg*>(box)) {
            sheet->show();
            for (int i = 0; i < sheet->PageCount(); ++i) {
                sheet->SetActivePage(i);
                uitest::RunUntilDrawn();
                const std::string path = dir + "/options-page-" + std::to_string(i) + ".png";
                const QImage shot = uitest::GrabKept(sheet, path);
                EXPECT_GT(uitest::DistinctColours(shot, shot.rect(), 2), 3u) << i;
                kept.push_back(path);
            }
            sheet->OnCancel();
            return;
        }
        EndDialog(dialog, 0);
    });
    frame->OnCommand(ID_PE_OPTIONS);
    frame->show();
    for (bool startup : {true, false}) {
        if (!startup)
            frame->AttachPicture(Picture());
        uitest::RunUntilDrawn();
        const std::string path = dir + (startup ? "/task-panel-start-up.png" : "/task-panel-editing.png");
        const QImage shot = uitest::GrabKept(frame->TaskPanel(), path);
        EXPECT_GT(uitest::DistinctColours(shot, shot.rect(), 2), 3u) << path;
        kept.push_back(path);
    }
    frame->OnCommand(ID_PE_PHOTO_WIZARD);
    ASSERT_NE(frame->PhotoWizard(), nullptr);
    frame->PhotoWizard()->resize(320, 240);
    uitest::RunUntilDrawn();
    const QImage wizard = uitest::GrabKept(frame->PhotoWizard(), dir + "/wizard-step-1.png");
    EXPECT_GT(uitest::DistinctColours(wizard, wizard.rect(), 2), 3u);
    kept.push_back(dir + "/wizard-step-1.png");
    for (const std::string& path : kept)
        std::printf("kept %s\n", path.c_str());
}

// Parts of the window that register strings late must not give an id another text.
TEST_F(EditorPanelsTest, NoPartGivesAStringIdTwoTexts)
{
    CQORPhotoEditorFrame* frame = list->OpenNewWindow();
    SetDialogShownHook([](HWND dialog) { EndDialog(dialog, IDCANCEL); });
    frame->OnCommand(ID_PE_OPTIONS);
    frame->OnCommand(ID_PE_PHOTO_WIZARD);
    std::string clashes;
    for (const StringClash& clash : StringTableClashes())
        if (clash.module == "QORPhotoEditor3")
            clashes += std::to_string(clash.id) + ": " + clash.earlier + " / " + clash.later + "\n";
    EXPECT_EQ(clashes, "");
}

// The pages the Filter menu opens in the task panel keep their controls, and the panel's buttons
// around them, whole and apart at every text scale; each in a window of its own.
class FilterPagesLayout : public ::testing::Test {
protected:
    void SetUp() override { uitest::TestApplication(); }
    void TearDown() override
    {
        uitest::DeleteDeferred();
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kPhotoEditorSettingsPath);
    }

    editortest::TestPlugIns plugIns_;
};

TEST_F(FilterPagesLayout, EveryPageOfTheFilterMenuAndEveryEffectSheetFitsAtEveryTextScale)
{
    const struct {
        UINT command;
        const char* name;
    } pages[] = {
        {ID_PE_REMOVE_NOISE, "remove noise"},
        {ID_PE_ADD_NOISE, "add noise"},
        {ID_PE_SHARPEN, "sharpen"},
        {ID_PE_BLUR, "blur"},
        {ID_PE_HUE_SATURATION, "hue and saturation"},
        {ID_PE_RED_GREEN_BLUE, "red, green and blue"},
        {ID_PE_COLOUR_CAST, "colour cast"},
        {ID_PE_AUTO_COLOUR, "automatic colour"},
        {ID_PE_AUTO_EXPOSURE, "automatic exposure"},
        {ID_PE_LEVELS, "levels"},
        {ID_PE_CURVES, "curves"},
        {ID_PE_ROTATE_FLIP, "rotate and flip"},
        {ID_PE_RESIZE, "resize"},
        {ID_PE_EFFECTS_BROWSER, "effects"},
    };
    // A window of its own with a picture, the page opened in it by open, checked, then cancelled.
    const auto inWindow = [this](std::function<void(CQORPhotoEditorFrame&)> open) {
        return [this, open](const std::function<void(QWidget*)>& look) {
            auto list = std::make_unique<EditorWindowList>();
            list->SetPlugIns(&plugIns_.Get());
            CQORPhotoEditorFrame* frame = list->OpenNewWindow();
            frame->resize(1200, 960);
            frame->show();
            frame->AttachPicture(PictureHolder(editortest::MakePicture(400, 300, 1)));
            open(*frame);
            uitest::RunPending();
            CFilterDlg* panel = frame->EditMgr()->GetPanel()->GetFilterDlg();
            ASSERT_TRUE(panel->isVisible());
            look(panel);
            panel->Button(IDC_FILTER_CANCEL)->click();
            uitest::RunPending();
            frame->close();
            list.reset();
            uitest::DeleteDeferred();
        };
    };
    uitest::CodeBuiltLayoutCheck check("photoeditor filter pages");
    for (const auto& page : pages)
        check.ExpectOpened(page.name, inWindow([&page](CQORPhotoEditorFrame& frame) {
                               ASSERT_TRUE(frame.RouteCommand(page.command));
                           }));
    // The sheets of the effects that have settings, as a double click in the Effects page opens
    // them.
    for (const char* sheet : {"DISTORT", "ARTISTIC", "EFFECTS_COLOR", "LIGHT", "USER_DEFINED"})
        check.ExpectOpened(sheet, inWindow([sheet](CQORPhotoEditorFrame& frame) {
                               frame.RouteCommand(ID_PE_EFFECTS_BROWSER);
                               frame.EditMgr()->OpenFilter(sheet, 0);
                           }));
}

} // namespace

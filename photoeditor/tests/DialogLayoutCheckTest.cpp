// Every dialog, property page and wizard page of the photo editor fits at every text scale, and
// so do the windows, panes and panels it makes in code, each opened as the program opens it.

#include "EditorTestFiles.h"

#include "comparator/addfile/AddFileBar.h"
#include "comparator/addfile/AddFileView.h"
#include "core/RegKey.h"
#include "photoeditor/EditorWindows.h"
#include "photoeditor/FileAssociations.h"
#include "photoeditor/Settings.h"
#include "photoeditor/frame/EditorFrame.h"
#include "photoeditor/frame/EditorResources.h"
#include "photoeditor/frame/MultiPageSave.h"
#include "photoeditor/frame/NavigatorBar.h"
#include "photoeditor/frame/OpenRecentImagesDlg.h"
#include "photoeditor/frame/PhotoWizard.h"
#include "photoeditor/frame/UndoPopup.h"
#include "photoeditor/tools/DrawingTool.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/LanguageCheck.h"
#include "platform/ui/TestLayout.h"
#include "plugins/host/PlugInManager.h"

#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QSlider>
#include <QTimer>
#include <QToolBar>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <string>

namespace editorlayouttest {
namespace {

TEST(PhotoEditorLayout, EveryDialogFitsAtEveryTextScale)
{
    uitest::ExpectDialogsLaidOut("QORPhotoEditor3", {}, {});
}

// Hands the modal window that the next call runs to act once it shows.
void OnModalShown(std::function<void(QWidget*)> act)
{
    QTimer::singleShot(0, [act] {
        if (QWidget* modal = QApplication::activeModalWidget())
            act(modal);
    });
}

class EditorWindowsLayout : public ::testing::Test {
protected:
    void SetUp() override { uitest::TestApplication(); }
    void TearDown() override
    {
        SetDialogShownHook({});
        SetMessageBoxHook(nullptr);
        uitest::DeleteDeferred();
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kPhotoEditorSettingsPath);
    }

    // An editor window of its own at a size a user has it, with a picture unless told otherwise,
    // shown; open shows in it what is to be looked at and hands that to look; the window is
    // closed afterwards.
    using WindowPart = std::function<void(CQORPhotoEditorFrame&, const std::function<void(QWidget*)>& look)>;
    uitest::WindowOpener InWindow(WindowPart open, bool withPicture = true)
    {
        return [this, open, withPicture](const std::function<void(QWidget*)>& look) {
            auto list = std::make_unique<EditorWindowList>();
            list->SetPlugIns(&plugIns_.Get());
            CQORPhotoEditorFrame* frame = list->OpenNewWindow();
            frame->resize(1200, 900);
            frame->show();
            if (withPicture)
                frame->AttachPicture(PictureHolder(editortest::MakePicture(400, 300, 1)));
            frame->SetModified(false);
            uitest::RunPending();
            open(*frame, look);
            SetDialogShownHook({});
            SetMessageBoxHook(nullptr);
            frame->SetModified(false);
            frame->close();
            list.reset();
            uitest::DeleteDeferred();
        };
    }
    // The part of the window that part shows.
    uitest::WindowOpener Shown(std::function<QWidget*(CQORPhotoEditorFrame&)> part, bool withPicture = true)
    {
        return InWindow(
            [part](CQORPhotoEditorFrame& frame, const std::function<void(QWidget*)>& look) {
                if (QWidget* shown = part(frame)) {
                    uitest::RunPending();
                    look(shown);
                }
            },
            withPicture);
    }

    editortest::TestPlugIns plugIns_;
    testsupport::TempDir dir_{"editor-layout"};
};

// Every menu of the window as the user opens it, the picture's and the bars' context menus, and
// every button of the bars with its tip, in the language of the pages around them.
TEST_F(EditorWindowsLayout, EveryMenuItemAndBarButtonSpeaksTheProgramsLanguage)
{
    std::vector<std::string> faults;
    const auto add = [&faults](const std::vector<std::string>& more) {
        faults.insert(faults.end(), more.begin(), more.end());
    };
    InWindow([&](CQORPhotoEditorFrame& frame, const std::function<void(QWidget*)>&) {
        for (QAction* title : frame.menuBar()->actions())
            if (QMenu* menu = title->menu())
                add(CheckMenuLanguage(*menu));
        for (UINT menuId : {IDR_PE_CONTEXT_MENU, IDR_PE_TOOLBAR_MENU}) {
            QMenu menu;
            ASSERT_TRUE(BuildMenuPopup(menu, FindMenu(EditorFrameResources(), menuId), 0)) << menuId;
            add(CheckMenuLanguage(menu));
        }
        for (QToolBar* bar : frame.findChildren<QToolBar*>()) {
            const std::string name = "bar " + bar->windowTitle().toStdString();
            if (IsForeignText(bar->windowTitle().toStdString()))
                faults.push_back(name);
            for (QAction* button : bar->actions())
                for (const QString& text : {button->text(), button->toolTip()})
                    if (!button->isSeparator() && IsForeignText(text.toStdString()))
                        faults.push_back(name + " › " + text.toStdString());
        }
    })([](QWidget*) {});
    std::string all;
    for (const std::string& fault : faults)
        all += fault + "\n";
    EXPECT_TRUE(faults.empty()) << all;
}

// The layout check that also reads each window, the first time it shows, for texts left in
// another language.
class EditorWindowsSpeech : public uitest::CodeBuiltLayoutCheck {
public:
    using uitest::CodeBuiltLayoutCheck::CodeBuiltLayoutCheck;
    void ExpectOpened(const std::string& name, const uitest::WindowOpener& open)
    {
        uitest::CodeBuiltLayoutCheck::ExpectOpened(name, [this, name, open](const std::function<void(QWidget*)>& look) {
            open([&](QWidget* shown) {
                if (heard_.insert(name).second)
                    for (const std::string& fault : CheckLanguage(shown))
                        ADD_FAILURE() << name << ": " << fault;
                look(shown);
            });
        });
    }

private:
    std::set<std::string> heard_;
};

TEST_F(EditorWindowsLayout, EveryWindowMadeInCodeFitsAtEveryTextScaleInTheProgramsLanguage)
{
    EditorWindowsSpeech check("photoeditor windows made in code");
    // The panes a window opens hidden, as its View menu shows them.
    const auto pane = [](UINT command, auto part) {
        return [command, part](CQORPhotoEditorFrame& frame) -> QWidget* {
            EXPECT_TRUE(frame.RouteCommand(command));
            return (frame.*part)();
        };
    };
    check.ExpectOpened("task panel, start-up face",
                       Shown(pane(ID_PE_VIEW_TASK_PANEL, &CQORPhotoEditorFrame::TaskPanelPane), false));
    check.ExpectOpened("task panel, editing face",
                       Shown(pane(ID_PE_VIEW_TASK_PANEL, &CQORPhotoEditorFrame::TaskPanelPane)));
    // At the largest zoom, whose percentage is the widest text of the navigator's strip.
    check.ExpectOpened("navigator", Shown([](CQORPhotoEditorFrame& frame) -> QWidget* {
                           EXPECT_TRUE(frame.RouteCommand(ID_PE_VIEW_NAVIGATOR));
                           QSlider* zoom = frame.Navigator()->Controls()->Slider();
                           zoom->setValue(zoom->maximum());
                           return frame.NavigatorPane();
                       }));
    const struct {
        int kind;
        const char* name;
    } tools[] = {
        {kToolPencil, "pencil"},
        {kToolRectangle, "rectangle"},
        {kToolEllipse, "ellipse"},
        {kToolAirbrush, "airbrush"},
        {kToolMagicWand, "magic wand"},
        {kToolLine, "line"},
        {kToolFill, "fill"},
        {kToolBlur, "blur"},
        {kToolSharpen, "sharpen"},
        {kToolClone, "clone"},
        {kToolBezier, "bezier"},
        {kToolPolygon, "polygon"},
        {kToolBurn, "burn"},
        {kToolDodge, "dodge"},
        {kToolEyedropper, "eyedropper"},
    };
    for (const auto& tool : tools)
        check.ExpectOpened(std::string("tool options, ") + tool.name,
                           Shown([kind = tool.kind](CQORPhotoEditorFrame& frame) -> QWidget* {
                               frame.SelectTool(kind);
                               EXPECT_TRUE(frame.RouteCommand(ID_PE_VIEW_TASK_PANEL));
                               return frame.TaskPanelPane();
                           }));
    check.ExpectOpened("undo history", Shown([](CQORPhotoEditorFrame& frame) -> QWidget* {
                           const RECT r{0, 0, 6, 6};
                           frame.RecordPictureChange(editortest::MakePicture(400, 300, 2), &r, "Fill", true);
                           frame.RecordPictureChange(editortest::MakePicture(400, 300, 3), &r, "Negative", true);
                           QMenu* menu = frame.HistoryMenu(0);
                           menu->popup(QPoint(0, 0));
                           return menu->findChild<CUndoPopup*>();
                       }));
    check.ExpectOpened("photo wizard", Shown([](CQORPhotoEditorFrame& frame) -> QWidget* {
                           SetDialogShownHook([](HWND welcome) { EndDialog(welcome, 0); });
                           frame.StartPhotoWizard();
                           return frame.PhotoWizard();
                       }));
    check.ExpectOpened("batch progress",
                       InWindow([this](CQORPhotoEditorFrame& frame, const std::function<void(QWidget*)>& look) {
                           // A tagged file that does not open: the batch says so over its progress.
                           const std::string gone = dir_.file("gone.bmp");
                           std::ofstream(gone) << "no picture";
                           frame.ImageBrowser()->List()->AddFiles({gone}, false);
                           frame.ImageBrowser()->List()->SetTag(0, true, false);
                           ASSERT_TRUE(frame.RouteCommand(ID_PE_AUTO_EXPOSURE));
                           SetMessageBoxHook([&look](QMessageBox& box) {
                               if (QWidget* progress = box.parentWidget())
                                   look(progress);
                               return IDOK;
                           });
                           frame.ApplyToTaggedImages();
                       }));
    // The file dialogs of the File menu, cancelled.
    const auto fileDialog = [](UINT command) {
        return [command](CQORPhotoEditorFrame& frame, const std::function<void(QWidget*)>& look) {
            OnModalShown([&look](QWidget* dialog) {
                look(dialog);
                static_cast<QDialog*>(dialog)->reject();
            });
            EXPECT_TRUE(frame.RouteCommand(command));
        };
    };
    check.ExpectOpened("open", InWindow(fileDialog(ID_PE_OPEN)));
    check.ExpectOpened("save as", InWindow(fileDialog(ID_PE_SAVE_AS)));
    check.ExpectOpened("customize tool bar", Shown([](CQORPhotoEditorFrame& frame) -> QWidget* {
                           EXPECT_TRUE(frame.RouteCommand(ID_PE_CUSTOMIZE_TOOLBARS));
                           return frame.findChild<QDialog*>("CustomizeToolBar");
                       }));
    check.ExpectOpened("open recent pictures", [this](const std::function<void(QWidget*)>& look) {
        const std::vector<std::string> files = {
            editortest::WritePictureFile(plugIns_.Get(), dir_.file("a.bmp"), 20, 10, 1),
            editortest::WritePictureFile(plugIns_.Get(), dir_.file("b.bmp"), 20, 10, 2)};
        SetDialogShownHook([&look](HWND handle) {
            auto* dialog = qobject_cast<QWidget*>(WindowFromHandle(handle));
            ASSERT_NE(dialog, nullptr);
            dialog->show();
            uitest::RunPending();
            look(dialog);
            EndDialog(handle, IDCANCEL);
        });
        RunOpenRecentImagesDialog(nullptr, plugIns_.Get(), files, 1.0);
        SetDialogShownHook({});
    });
    check.ExpectOpened("file types", [this](const std::function<void(QWidget*)>& look) {
        const std::vector<DecoderFormat> formats = DecoderFormatsOf(plugIns_.Get());
        AssociationChoices choices{std::vector<bool>(formats.size(), true), false, ""};
        OnModalShown([&look](QWidget* dialog) {
            look(dialog);
            static_cast<QDialog*>(dialog)->reject();
        });
        RunFileTypesDialog(nullptr, formats, choices);
    });
    check.ExpectOpened("multi-page save", [this](const std::function<void(QWidget*)>& look) {
        MultiPageSaveRequest request;
        request.format = QORSTD_FORMAT_TIFF;
        request.initialFolder = dir_.path();
        request.offerMultiPage = true;
        OnModalShown([&look](QWidget* dialog) {
            look(dialog);
            static_cast<QDialog*>(dialog)->reject();
        });
        RunMultiPageSaveDialog(nullptr, plugIns_.Get(), request);
    });
}

} // namespace
} // namespace editorlayouttest

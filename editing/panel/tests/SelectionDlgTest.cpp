// The category chooser: the categories a picture's pixel format allows, the descriptions shown
// under the pointer (the colour-depth notice over a disabled category), Undo and Redo named
// after their step, the help link that only one edition's machine settings show and that opens
// nothing without its file, and scrolling by at least 5 pixels.

#include "editing/panel/SelectionDlg.h"
#include "editing/panel/PanelResources.h"
#include "editing/testing/RecordingFilterCB.h"
#include "editing/widgets/LinkButtons.h"

#include "platform/modules/Module.h"
#include "platform/settings/Registry.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <QMouseEvent>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;

constexpr int kColourLink = 26439;
constexpr int kNoiseLink = 26442;

const std::vector<int> kAll = {40, 48, 72, 80};

class CategoryChooser : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        RegDeleteTree(HKEY_LOCAL_MACHINE, "SOFTWARE\\Qor Systems");
        for (const char* category :
             {"EXPOSURE", "COLOR", "REDEYE", "SHARPNESS", "NOISE", "RESIZE", "CROP", "ROTATE", "EFFECTS"})
            manager_.categoryFormats[category] = kAll;
        manager_.categoryFormats["COLOR"] = {40, 48, 72}; // no colour page works on 16-bit grey
        dialog_ = std::make_unique<CSelectionDlg>();
        dialog_->Create(nullptr);
        dialog_->SetEditMgr(&manager_);
    }

    void Edition(const char* value, DWORD type = REG_SZ)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_LOCAL_MACHINE, kEditionKey, KEY_WRITE, &key), ERROR_SUCCESS);
        ASSERT_EQ(RegSetValueEx(key, kEditionValue, type, reinterpret_cast<const BYTE*>(value),
                                static_cast<DWORD>(std::strlen(value) + 1)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    bool HelpLinkShown()
    {
        dialog_->resize(dialog_->width() + 1, dialog_->height());
        dialog_->show();
        uitest::RunPending();
        return dialog_->Link(IDC_SELECT_HELP_LINK)->isVisible();
    }

    RecordingFilterCB manager_;
    std::unique_ptr<CSelectionDlg> dialog_;
};

TEST_F(CategoryChooser, AGrey16PictureDisablesColourAndPointingAtItTellsWhy)
{
    dialog_->SetBitDepth(80);
    dialog_->UpdateButtons();
    EXPECT_FALSE(dialog_->Link(kColourLink)->isEnabled());
    EXPECT_TRUE(dialog_->Link(kNoiseLink)->isEnabled());
    EXPECT_TRUE(dialog_->HasDisabledCategory());

    // A disabled link leaves the pointer's moves to the dialog.
    const QPoint overColour = dialog_->Link(kColourLink)->geometry().center();
    QMouseEvent move(QEvent::MouseMove, overColour, dialog_->mapToGlobal(overColour), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(dialog_.get(), &move);
    EXPECT_EQ(dialog_->GetDescription(), PanelString(IDS_COLOUR_DEPTH_NOTICE));
    EXPECT_EQ(dialog_->GetDescription(), "由於色深的原因此濾鏡將不能作用於此圖像");

    dialog_->OnSurfaceMouseMove(dialog_->Link(kNoiseLink)->geometry().center());
    EXPECT_EQ(dialog_->GetDescription(), "移除或添加噪點到您的圖像。");
    dialog_->OnSurfaceMouseMove(QPoint(5, 2));
    EXPECT_EQ(dialog_->GetDescription(), " ");

    dialog_->SetBitDepth(40);
    dialog_->UpdateButtons();
    EXPECT_TRUE(dialog_->Link(kColourLink)->isEnabled());
    EXPECT_FALSE(dialog_->HasDisabledCategory());
}

TEST_F(CategoryChooser, AHotLinkShowsItsDescriptionAndLeavingBlanksIt)
{
    dialog_->SetBitDepth(40);
    dialog_->UpdateButtons();
    const auto hot = [this](int id) {
        SendMessage(WindowHandle(dialog_.get()), kLinkHot, 0,
                    reinterpret_cast<LPARAM>(WindowHandle(dialog_->Link(id))));
        return dialog_->GetDescription();
    };
    EXPECT_EQ(hot(26438), "調整圖像的對比度、亮度、和色階。");
    EXPECT_EQ(hot(IDC_SELECT_HELP_LINK), "取得更多相片編輯選項");
    manager_.undoCount = 1;
    dialog_->UpdateUndoRedo();
    EXPECT_EQ(hot(IDC_SELECT_UNDO), " ");
    hot(26438);
    SendMessage(WindowHandle(dialog_.get()), kLinkCold, 0, 0);
    EXPECT_EQ(dialog_->GetDescription(), " ");
}

TEST_F(CategoryChooser, LinksOpenTheirCategoryAndUndoRedoCarryTheStepsName)
{
    dialog_->SetBitDepth(40);
    dialog_->Link(26441)->click();
    ASSERT_EQ(manager_.openedFilters.size(), 1u);
    EXPECT_EQ(manager_.openedFilters[0], (std::pair<std::string, int>{"SHARPNESS", -1}));

    manager_.undoCount = 1;
    manager_.undoDescription = "銳利化";
    dialog_->UpdateUndoRedo();
    EXPECT_TRUE(dialog_->Link(IDC_SELECT_UNDO)->isEnabled());
    EXPECT_EQ(dialog_->Link(IDC_SELECT_UNDO)->GetText(), "復原: 銳利化");
    manager_.undoDescription.clear();
    dialog_->UpdateUndoRedo();
    EXPECT_EQ(dialog_->Link(IDC_SELECT_UNDO)->GetText(), "復原");
    manager_.calls.clear();
    dialog_->OnLink(IDC_SELECT_UNDO);
    EXPECT_EQ(manager_.calls, (Calls{"Undo"}));
    EXPECT_FALSE(dialog_->Link(IDC_SELECT_UNDO)->isEnabled()) << "the history had one step";
    EXPECT_TRUE(dialog_->Link(IDC_SELECT_REDO)->isEnabled());
    EXPECT_EQ(dialog_->Link(IDC_SELECT_REDO)->GetText(), "重做");
}

TEST_F(CategoryChooser, TheEditionMarkerDecidesTheHelpLink)
{
    EXPECT_FALSE(HelpLinkShown()) << "no marker";
    struct Case {
        const char* value;
        DWORD type;
        bool shown;
    } const cases[] = {{"2", REG_SZ, false}, {"1", REG_SZ, true}, {"1", REG_BINARY, true}, {"01", REG_SZ, false}};
    for (const Case& c : cases) {
        Edition(c.value, c.type);
        EXPECT_EQ(HelpLinkShown(), c.shown) << c.value;
    }
    Edition(std::string(300, '1').c_str()); // longer than the 260 bytes read
    EXPECT_FALSE(HelpLinkShown()) << "unreadable";
}

TEST_F(CategoryChooser, TheHelpLinkOpensTheEditorsHelpFileOnlyWhenItLiesBesideTheProgram)
{
    testsupport::TempDir folder("lumvex-chooser");
    const std::string noted = folder.file("opened");
    const std::string opener = folder.file("opener.sh");
    std::ofstream(opener) << "#!/bin/sh\necho \"$@\" >> " << noted << "\n";
    std::filesystem::permissions(opener, std::filesystem::perms::owner_all);
    ::setenv("LUMVEX_OPEN_PROGRAM", opener.c_str(), 1);
    const std::string help = modules::ProgramFolder() + "/" + kEditorHelpFile;
    ASSERT_FALSE(std::filesystem::exists(help));
    dialog_->OnLink(IDC_SELECT_HELP_LINK);
    // Then with the file: had the first click started the opener, it would have noted a line too.
    std::ofstream(help) << "help";
    dialog_->OnLink(IDC_SELECT_HELP_LINK);
    std::filesystem::remove(help);
    ::unsetenv("LUMVEX_OPEN_PROGRAM");
    std::string lines;
    ASSERT_TRUE(uitest::RunUntil([&] {
        std::ifstream in(noted);
        lines.assign(std::istreambuf_iterator<char>(in), {});
        return !lines.empty();
    }));
    EXPECT_EQ(lines, help + "\n");
}

TEST_F(CategoryChooser, ATallerPanelThanItsContentStillStepsAtLeastFivePixels)
{
    dialog_->show();
    dialog_->resize(dialog_->width(), dialog_->ContentExtent() + 100);
    EXPECT_EQ(dialog_->LineStep(), 5);
    EXPECT_EQ(dialog_->PageStep(), 5);
    EXPECT_EQ(dialog_->ScrollBar()->maximum(), 0) << "the page covers the whole extent";
    dialog_->OnVScroll(SB_LINEDOWN, 0);
    EXPECT_EQ(dialog_->ScrollPosition(), 0) << "nothing lies below";

    dialog_->resize(dialog_->width(), dialog_->ContentExtent() - 60);
    EXPECT_EQ(dialog_->LineStep(), 5);
    EXPECT_EQ(dialog_->PageStep(), 6);
    const int top = dialog_->Link(26438)->y();
    dialog_->OnVScroll(SB_LINEDOWN, 0);
    EXPECT_EQ(dialog_->ScrollPosition(), 5);
    EXPECT_EQ(dialog_->Link(26438)->y(), top - 5);
    dialog_->OnVScroll(SB_THUMBTRACK, 1000);
    EXPECT_EQ(dialog_->ScrollPosition(), 60);
    dialog_->OnVScroll(SB_PAGEDOWN, 0);
    EXPECT_EQ(dialog_->ScrollPosition(), 60);
    dialog_->OnVScroll(SB_PAGEUP, 0);
    EXPECT_EQ(dialog_->ScrollPosition(), 54);
    dialog_->resize(dialog_->width() + 1, dialog_->height());
    EXPECT_EQ(dialog_->ScrollPosition(), 0) << "a new size starts at the top";
    EXPECT_EQ(dialog_->Link(26438)->y(), top);
}

TEST_F(CategoryChooser, TheTitleIsTheMainMenus)
{
    QWidget pane;
    manager_.titleWindow = &pane;
    dialog_->SetTitle();
    EXPECT_EQ(pane.windowTitle().toStdString(), "編輯台 : 主功能表");
}

} // namespace

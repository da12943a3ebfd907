// Photoshop-compatible filters in the editor window: the process's catalogue over the filter
// host's folders, the menu entries of modules that can and cannot run here, and a filter run
// from the menu inside the selection as one undo step.
#include "photoeditor/frame/PlugInFilters.h"

#include "EditorTestFiles.h"

#include "core/RegKey.h"
#include "editing/view/SelectionMask.h"
#include "imaging/Dib.h"
#include "imaging/Operations.h"
#include "photoeditor/EditorWindows.h"
#include "photoeditor/Settings.h"
#include "photoeditor/frame/EditorFrame.h"
#include "photoeditor/frame/EditorResources.h"
#include "platform/ui/Commands.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

namespace {

Dib* Gradient(int width, int height)
{
    Dib* dib = NewDib(width, height, 24);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            dib->SetPixel24(x, y, (x * 7 + y * 13 + 31) & 0xFFFFFF);
    return dib;
}

bool Enabled(CQORPhotoEditorFrame* frame, UINT id)
{
    CmdUI ui(id);
    frame->OnUpdateCommand(ui);
    return ui.IsEnabled();
}

class PlugInFiltersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        SetMessageBoxHook([this](QMessageBox& box) {
            asked.push_back(box.text().toStdString());
            return IDOK;
        });
        for (const char* name : {"Invert.8bf", "Fault.8bf"})
            std::filesystem::copy_file(std::string(LUMVEX_TEST_FILTER_DIR) + "/" + name, folder.file(name));
        // A module of another system is listed but cannot run.
        std::filesystem::copy_file(std::string(LUMVEX_TEST_FILTER_DIR) + "/Invert.8bf", folder.file("Windows.8bf"));
        std::filesystem::resize_file(folder.file("Windows.8bf"), 0);
        RegKey key;
        key.Open(HKEY_CURRENT_USER, (std::string(kPhotoEditorSettingsPath) + "\\PluginFolders").c_str());
        key.WriteString("PhotoshopPI_Folder0", folder.path().c_str());
        host = std::make_unique<PhotoshopFilterHost>(kPhotoEditorSettingsPath);
        SetPhotoshopFilterCatalogue(host.get());
    }
    void TearDown() override
    {
        SetMessageBoxHook(nullptr);
        list.reset();
        uitest::DeleteDeferred();
        SetPhotoshopFilterCatalogue(nullptr);
        host.reset();
        DeleteRegistryKeyTree(HKEY_CURRENT_USER, kPhotoEditorSettingsPath);
    }

    CQORPhotoEditorFrame* Window()
    {
        CQORPhotoEditorFrame* frame = list->OpenNewWindow();
        frame->AttachPicture(PictureHolder(Gradient(20, 16)));
        frame->SetModified(false);
        // The filter menu is built as it opens.
        for (QAction* item : frame->menuBar()->actions())
            if (item->menu() && editortest::MenuPathText(*item) == "濾鏡")
                frame->UpdateMenu(item->menu()->actions().at(0)->menu());
        return frame;
    }

    UINT ApplyIdOf(CQORPhotoEditorFrame* frame, const std::string& path)
    {
        for (const FilterMenuEntry& entry : frame->FilterEntries())
            if (host->PlugIn(entry.module)->Path() == path)
                return entry.applyId;
        ADD_FAILURE() << path;
        return 0;
    }

    testsupport::TempDir folder{"photoshop-filters"};
    std::unique_ptr<PhotoshopFilterHost> host;
    std::unique_ptr<EditorWindowList> list = std::make_unique<EditorWindowList>();
    std::vector<std::string> asked;
};

TEST_F(PlugInFiltersTest, AFilterRunsInsideTheSelectionAsOneStep)
{
    CQORPhotoEditorFrame* frame = Window();
    ASSERT_TRUE(host->HasScanned());
    const RECT r{3, 2, 11, 9};
    auto selection = std::make_unique<SelectionMask>();
    selection->Init(20, 16);
    selection->ApplyShape(r.left, r.top, r.right, r.bottom, SelectionMask::kReplace, SelectionMask::kRectangle);
    frame->RecordSelectionChange(std::move(selection), "Rectangle");
    PictureHolder original(NewDib(20, 16, 24, 0, nullptr, frame->Picture()->bits));
    PictureHolder inverted(InvertDib(original.get(), nullptr, nullptr));

    const UINT apply = ApplyIdOf(frame, folder.file("Invert.8bf"));
    ASSERT_TRUE(Enabled(frame, apply));
    frame->RouteCommand(apply);
    ASSERT_TRUE(uitest::RunUntil([frame] { return !frame->Worker().IsBusy(); }));
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 20; ++x) {
            const bool inside = x >= r.left && x < r.right && y >= r.top && y < r.bottom;
            ASSERT_EQ(frame->Picture()->GetPixel(x, y), (inside ? inverted : original)->GetPixel(x, y))
                << x << "," << y;
        }
    EXPECT_EQ(frame->History().UndoDescription(), "Invert");
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(host->PlugIn(0)->IsLoaded());
    ASSERT_TRUE(frame->Undo());
    EXPECT_EQ(frame->Picture()->GetPixel(5, 5), original->GetPixel(5, 5));
}

TEST_F(PlugInFiltersTest, AFaultIsReportedAndThePictureKept)
{
    CQORPhotoEditorFrame* frame = Window();
    const DWORD before = frame->Picture()->GetPixel(1, 1);
    frame->RouteCommand(ApplyIdOf(frame, folder.file("Fault.8bf")));
    ASSERT_TRUE(uitest::RunUntil([frame] { return !frame->Worker().IsBusy(); }));
    EXPECT_EQ(asked, std::vector<std::string>{"外掛程式執行了不合法的操作。"});
    EXPECT_EQ(frame->Picture()->GetPixel(1, 1), before);
    EXPECT_TRUE(frame->History().Undos().empty());
    EXPECT_TRUE(frame->isEnabled());
}

TEST_F(PlugInFiltersTest, FiltersOfModulesThatCannotRunHereAreGreyedWithANote)
{
    // An empty file reads as no module at all; a Windows module needs its resources, so the
    // catalogue's entry is made directly.
    CQORPhotoEditorFrame* frame = Window();
    for (const FilterMenuEntry& entry : frame->FilterEntries())
        EXPECT_TRUE(entry.runnable);
    QMenu menu;
    std::map<UINT, QAction*> actions;
    auto action = [&](UINT id) {
        if (!actions.count(id))
            actions[id] = new QAction(&menu);
        return actions[id];
    };
    menu.addAction(action(ID_PE_PLUGIN_FILTER_FIRST));
    const std::vector<FilterMenuEntry> entries = BuildFilterMenu(
        menu, ID_PE_PLUGIN_FILTER_FIRST, {{"/w.8bf", {{"Blur", "Soft", false}}}}, action, "none", "(cannot run here)");
    ASSERT_EQ(entries.size(), 1u);
    EXPECT_FALSE(entries[0].runnable);
    EXPECT_EQ(actions[entries[0].applyId]->text().toStdString(), "Soft (cannot run here)");
}

} // namespace

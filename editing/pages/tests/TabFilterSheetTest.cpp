// The filter sheet: tabs of the pages that support the picture, the last tab per sheet, every
// operation forwarded to the current page (none without one), the steps of leaving and entering
// a tab (the left page's presets stored first), and the page keys: Z and E for the manager,
// accelerators for the host's window unless an edit box has the focus.

#include "editing/pages/TabFilterSheet.h"
#include "editing/pages/PageResources.h"
#include "editing/pages/tests/PresetStore.h"
#include "editing/testing/RecordingFilterCB.h"
#include "editing/testing/TestSheet.h"
#include "platform/settings/Registry.h"
#include "platform/ui/Application.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/TestHarness.h"
#include "platform/ui/TestKeys.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using Calls = std::vector<std::string>;
using Formats = std::vector<std::vector<int>>;

enum : UINT { kAcceleratorTable = 554, kCommandB = 40001, kCommandCtrlB = 40002 };

HINSTANCE KeysModule()
{
    static HINSTANCE module = [] {
        HINSTANCE m = RegisterStringTable("EditingPagesTestKeys", nullptr, 0);
        static const AcceleratorResource kKeys[] = {
            {FVIRTKEY, 'B', kCommandB},
            {FVIRTKEY | FCONTROL, 'B', kCommandCtrlB},
        };
        RegisterAccelerators(m, kAcceleratorTable, kKeys);
        return m;
    }();
    return module;
}

// Counts the key events that reached a widget past the page's filter.
class KeyCounter : public QObject {
public:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::KeyPress)
            ++presses;
        return false;
    }
    int presses = 0;
};

class FilterSheet : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegDeleteTree(HKEY_CURRENT_USER, "Software\\Qor Systems\\Fenwork");
        parent_.resize(420, 520);
    }

    void TearDown() override
    {
        sheet_.reset();
        SetPageAcceleratorModule(nullptr);
        if (Application::Instance()->MainWindow() == &main_)
            Application::Instance()->SetMainWindow(nullptr);
    }

    TestSheet& Open(const Formats& formats, int pixelFormat = 40, const char* name = "Exposure")
    {
        sheet_ = std::make_unique<TestSheet>(name, pixelFormat, formats);
        sheet_->SetPixelFormat(pixelFormat);
        FilterInfo info{};
        sheet_->Attach(&info, &host_);
        host_.sheet = sheet_.get();
        QWidget* window = nullptr;
        EXPECT_TRUE(sheet_->CreateSheet(&parent_, &window));
        EXPECT_EQ(window, sheet_.get());
        return *sheet_;
    }

    static void StoreLastTab(const char* sheet, DWORD tab)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, kLastUsedTabKey, KEY_WRITE, &key), ERROR_SUCCESS);
        RegSetValueEx(key, sheet, REG_DWORD, reinterpret_cast<const BYTE*>(&tab), sizeof tab);
        RegCloseKey(key);
    }

    static DWORD StoredLastTab(const char* sheet)
    {
        HKEY key = nullptr;
        DWORD value = 0xFFFF, size = sizeof value;
        if (RegOpenKeyEx(HKEY_CURRENT_USER, kLastUsedTabKey, KEY_READ, &key) == ERROR_SUCCESS) {
            RegQueryValueEx(key, sheet, nullptr, reinterpret_cast<BYTE*>(&value), &size);
            RegCloseKey(key);
        }
        return value;
    }

    // Shows the sheet's window with the focus on widget.
    void FocusOn(QWidget* widget)
    {
        parent_.show();
        parent_.activateWindow();
        widget->setFocus();
        ASSERT_TRUE(uitest::RunUntil([&] { return QApplication::focusWidget() == widget; }));
    }

    bool started_ = (uitest::TestApplication(), true);
    RecordingFilterCB host_;
    QWidget parent_;
    QWidget main_;
    std::unique_ptr<TestSheet> sheet_;
};

TEST_F(FilterSheet, WithoutASupportingPageThereAreNoTabsAndEveryOperationIsANoOp)
{
    TestSheet& sheet = Open({{40}, {48}}, 72);
    EXPECT_EQ(sheet.GetPageCount(), 0);
    EXPECT_EQ(sheet.Tabs()->count(), 0);
    EXPECT_EQ(sheet.GetCurrentPage(), nullptr);

    Dib* result = nullptr;
    EXPECT_FALSE(sheet.Render(nullptr, &result, nullptr, 1, 1, nullptr, nullptr, nullptr));
    EXPECT_EQ(result, nullptr);
    EXPECT_EQ(sheet.GetHelpId(), 0);
    EXPECT_FALSE(sheet.IsModified());
    EXPECT_FALSE(sheet.LoadPresets("頁面 0"));
    EXPECT_FALSE(sheet.SavePresets());
    EXPECT_FALSE(sheet.LoadDefaultPresets());
    EXPECT_FALSE(sheet.PageSupportsPixelFormat(40));
    EXPECT_FALSE(sheet.SupportsPixelFormat(72));
    char buffer[CTabFilterPage::kFilterNameSize] = "untouched";
    sheet.GetFilterName(buffer, 0);
    sheet.GetPresetKey(buffer);
    EXPECT_STREQ(buffer, "untouched");
    FilterSettings settings;
    EXPECT_TRUE(sheet.LoadSettings(&settings));
    EXPECT_TRUE(sheet.SaveSettings(&settings));
    EXPECT_EQ(settings.Size, 0);
    sheet.SetSourceImage(nullptr);
    sheet.SetHistogramSource(nullptr);
    sheet.RefreshFromCurrentImage();
    sheet.ResetSettings();
    sheet.RememberLastUsed();
    sheet.SelectLastUsedPreset();
    sheet.SelectPage(0);
    sheet.KeepOnlyCurrentPage();
    EXPECT_EQ(sheet.GetCurrentPage(), nullptr);
    EXPECT_TRUE(host_.calls.empty());

    std::string name;
    sheet.GetSheetName(&name);
    EXPECT_EQ(name, "Exposure");
}

TEST_F(FilterSheet, TheStoredTabIsSelectedOnlyWhenTheSheetHasIt)
{
    const struct {
        const char* sheet;
        long stored; // -1: none
        int selected;
    } cases[] = {{"NoValue", -1, 0}, {"Five", 5, 0}, {"Three", 3, 0}, {"Two", 2, 2}, {"One", 1, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.sheet);
        if (c.stored >= 0)
            StoreLastTab(c.sheet, static_cast<DWORD>(c.stored));
        TestSheet& sheet = Open({{40}, {40}, {40}}, 40, c.sheet);
        EXPECT_EQ(sheet.Tabs()->currentIndex(), c.selected);
        EXPECT_EQ(sheet.GetCurrentPage(), sheet.pages[static_cast<std::size_t>(c.selected)].get());
        EXPECT_EQ(sheet.Tabs()->tabText(1), "頁面 1");
    }
}

TEST_F(FilterSheet, EveryPageIsAskedForAPixelFormat)
{
    TestSheet& sheet = Open({{40}, {40, 48}, {48}});
    for (auto& page : sheet.pages)
        page->formatQuestions = 0;
    EXPECT_TRUE(sheet.SupportsPixelFormat(40));
    EXPECT_FALSE(sheet.SupportsPixelFormat(72));
    EXPECT_EQ(sheet.pages[0]->formatQuestions, 2);
    EXPECT_EQ(sheet.pages[1]->formatQuestions, 2);
    EXPECT_EQ(sheet.pages[2]->formatQuestions, 0) << "not a page of the sheet: it does not take 24-bit pictures";
    EXPECT_EQ(sheet.GetPageCount(), 2);
}

TEST_F(FilterSheet, BuildingShowsEachPageAndKeepsOnlyTheLastPagesTool)
{
    TestSheet& sheet = Open({{40}, {40}, {40}});
    EXPECT_EQ(host_.Count("SetFilterInfo"), 4) << "each page as it is made, then the selected one";
    EXPECT_EQ(host_.Count("RemoveTool"), 2);
    for (auto& page : sheet.pages)
        EXPECT_GE(page->activations, 1);
    ASSERT_FALSE(host_.infos.empty());
    EXPECT_STREQ(host_.infos.back().Name, "頁面 0");
    EXPECT_EQ(host_.infos.back().Flags, 0x41);
}

TEST_F(FilterSheet, LeavingATabStoresItsPresetsBeforeTheNextPageIsShown)
{
    TestSheet& sheet = Open({{40}, {40}});
    EXPECT_EQ(presettest::StoredNames("頁面 0"), "no key");
    ASSERT_EQ(sheet.GetCurrentPage()->Presets().GetCount(), 2) << "first use shows the built-ins";
    CEditViewTool tool;
    tool.Attach(sheet.pages[0].get());
    host_.tool = &tool;
    host_.calls.clear();

    sheet.Tabs()->setCurrentIndex(1); // as a click on the tab does
    EXPECT_EQ(host_.calls, (Calls{"SavePresets", "SavePreviewBarState", "RemoveTool", "SetFilterInfo",
                                  "RestorePreviewBarState", "RequestPreview(0)"}));
    EXPECT_EQ(presettest::StoredNames("頁面 0"), "Soft|Strong") << "the page left keeps its presets";
    EXPECT_EQ(presettest::StoredNames("頁面 1"), "no key");
    EXPECT_EQ(sheet.GetCurrentPage(), sheet.pages[1].get());
    EXPECT_EQ(StoredLastTab("Exposure"), 1u);
}

TEST_F(FilterSheet, TheTitleWindowNamesTheShownPage)
{
    QWidget title;
    host_.titleWindow = &title;
    TestSheet& sheet = Open({{40}, {40}});
    EXPECT_EQ(title.windowTitle().toStdString(), "編輯台 : 頁面 0");
    sheet.SelectPage(1);
    EXPECT_EQ(title.windowTitle().toStdString(), "編輯台 : 頁面 1");
    EXPECT_EQ(sheet.GetCurrentPage(), sheet.pages[1].get());
}

TEST_F(FilterSheet, RenderGoesToTheCurrentPageAfterTheStripChecksItsSelection)
{
    TestSheet& sheet = Open({{40}, {40}});
    TestPage& page = *sheet.pages[0];
    ASSERT_EQ(page.Presets().GetCurSel(), 0);
    page.SetStrength(11);
    std::unique_ptr<Dib, void (*)(Dib*)> source(NewDib(4, 4, 24), DeleteDib);
    Dib* result = nullptr;
    const RenderOptions options{1, 0};
    ASSERT_TRUE(sheet.Render(source.get(), &result, nullptr, 1, 1, nullptr, nullptr, &options));
    DeleteDib(result);
    EXPECT_EQ(page.renders, 1);
    EXPECT_EQ(page.Presets().GetCurSel(), -1);
}

struct NameList : IDefaultConfigListSet {
    void AddPreset(const char* name, int, const void*) override { names.push_back(name); }
    std::vector<std::string> names;
};

TEST_F(FilterSheet, TheSelectedPageAnswersForTheSheet)
{
    TestSheet& sheet = Open({{40}, {40, 48}});
    TestPage& second = *sheet.pages[1];
    second.helpId = 77;
    sheet.SelectPage(1);

    char name[CTabFilterPage::kFilterNameSize] = {};
    sheet.GetFilterName(name, 1);
    EXPECT_STREQ(name, "頁面 1");
    sheet.GetPresetKey(name);
    EXPECT_STREQ(name, "頁面 1");
    EXPECT_EQ(sheet.GetHelpId(), 77);
    EXPECT_TRUE(sheet.PageSupportsPixelFormat(48));
    sheet.ResetSettings();
    EXPECT_EQ(second.resets, 1);
    EXPECT_EQ(sheet.pages[0]->resets, 0);

    // Settings and presets travel as the page's documents.
    second.SetStrength(12);
    FilterSettings saved;
    ASSERT_TRUE(sheet.SaveSettings(&saved));
    second.SetStrength(13);
    ASSERT_TRUE(sheet.LoadSettings(&saved));
    EXPECT_EQ(second.Strength(), 12);
    NameList list;
    ASSERT_TRUE(sheet.AddDefaultPresets(&list));
    EXPECT_EQ(list.names, (std::vector<std::string>{"Soft", "Strong"}));

    // Apply's steps: the last-used entry goes to the selected page's strip and comes back.
    sheet.RememberLastUsed();
    EXPECT_EQ(second.Presets().GetName(second.Presets().GetCurSel()), "最近一次使用");
    EXPECT_EQ(sheet.pages[0]->Presets().GetCount(), 2);
    second.SetStrength(99);
    sheet.SelectLastUsedPreset();
    EXPECT_EQ(second.Strength(), 12);

    // A page without presets has no strip to answer.
    second.hasPresets = false;
    EXPECT_FALSE(sheet.LoadPresets("頁面 1"));
    EXPECT_FALSE(sheet.SavePresets());
    EXPECT_FALSE(sheet.LoadDefaultPresets());
}

TEST_F(FilterSheet, APageThatGoesLetsGoOfItsTool)
{
    TestSheet& sheet = Open({{40}, {40}});
    CEditViewTool tool;
    tool.Attach(sheet.pages[1].get());
    host_.tool = &tool;
    host_.calls.clear();
    sheet_.reset();
    EXPECT_EQ(host_.calls, (Calls{"RemoveTool"}));
}

TEST_F(FilterSheet, KeepOnlyCurrentPageLeavesTheSelectedPageAlone)
{
    TestSheet& sheet = Open({{40}, {40}, {40}});
    sheet.SelectPage(2);
    sheet.KeepOnlyCurrentPage();
    EXPECT_EQ(sheet.GetPageCount(), 1);
    EXPECT_EQ(sheet.Tabs()->count(), 1);
    EXPECT_EQ(sheet.GetCurrentPage(), sheet.pages[2].get());
    EXPECT_EQ(sheet.Tabs()->tabText(0), "頁面 2");
}

TEST_F(FilterSheet, EnterAndEscLeaveTheSheetOpen)
{
    TestSheet& sheet = Open({{40}});
    parent_.show();
    for (int key : {Qt::Key_Return, Qt::Key_Escape}) {
        uitest::PressKey(sheet.pages[0]->Item(TestPage::kEditId), key);
        uitest::PressKey(&sheet, key);
        EXPECT_TRUE(sheet.isVisible());
        EXPECT_TRUE(sheet.pages[0]->isVisible());
        EXPECT_TRUE(sheet.pages[0]->Presets().isVisible());
    }
}

TEST_F(FilterSheet, ZAndEGoToTheManagerUnlessCtrlOrShiftIsHeld)
{
    const struct {
        int key;
        Qt::KeyboardModifiers modifiers;
        Calls calls; // for the press and release
        int reached; // presses the edit box saw
    } cases[] = {
        {Qt::Key_Z, Qt::NoModifier, {"ShowEditPage(0)", "ShowEditPage(1)"}, 0},
        {Qt::Key_E,
         Qt::NoModifier,
         {"SetShowWarning(1)", "RequestPreview(1)", "SetShowWarning(0)", "RequestPreview(1)"},
         0},
        {Qt::Key_Z, Qt::ControlModifier, {}, 1},
        {Qt::Key_Z, Qt::ShiftModifier, {}, 1},
        {Qt::Key_E, Qt::ShiftModifier, {}, 1},
        {Qt::Key_E, Qt::ControlModifier, {}, 1},
        {Qt::Key_A, Qt::NoModifier, {}, 1},
    };
    TestSheet& sheet = Open({{40}});
    QWidget* edit = sheet.pages[0]->Item(TestPage::kEditId);
    KeyCounter counter;
    edit->installEventFilter(&counter);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        host_.calls.clear();
        counter.presses = 0;
        uitest::PressKey(edit, c.key, c.modifiers);
        EXPECT_EQ(host_.calls, c.calls);
        EXPECT_EQ(counter.presses, c.reached);
    }
}

TEST_F(FilterSheet, HoldingZShowsTheUneditedPictureUntilItIsReleased)
{
    TestSheet& sheet = Open({{40}});
    QWidget* edit = sheet.pages[0]->Item(TestPage::kEditId);
    auto send = [&](QEvent::Type type, bool repeat) {
        QKeyEvent event(type, Qt::Key_Z, Qt::NoModifier, "z", repeat);
        QCoreApplication::sendEvent(edit, &event);
    };
    host_.calls.clear();
    send(QEvent::KeyPress, false);
    for (int i = 0; i < 3; ++i) {
        send(QEvent::KeyRelease, true);
        send(QEvent::KeyPress, true);
    }
    EXPECT_EQ(host_.Count("ShowEditPage(1)"), 0) << "the keyboard's repeats are no release";
    send(QEvent::KeyRelease, false);
    ASSERT_FALSE(host_.calls.empty());
    EXPECT_EQ(host_.calls.back(), "ShowEditPage(1)");
    EXPECT_EQ(host_.Count("ShowEditPage(1)"), 1);

    // Without a manager the keys go on to the control.
    FilterInfo info{};
    sheet.pages[0]->GetPageInfo(&info, nullptr);
    KeyCounter counter;
    edit->installEventFilter(&counter);
    uitest::PressKey(edit, Qt::Key_Z);
    EXPECT_EQ(counter.presses, 1);
}

TEST_F(FilterSheet, AcceleratorsReachTheHostsWindowButAnEditBoxKeepsItsKeys)
{
    SetPageAcceleratorModule(KeysModule());
    host_.acceleratorId = kAcceleratorTable;
    QWidget titleParent;
    QWidget title(&titleParent);
    host_.titleWindow = &title;
    std::vector<WPARAM> toTitleParent, toMain;
    SetMessageProc(WindowHandle(&titleParent), [&](Message& m) -> LRESULT {
        if (m.message == WM_COMMAND)
            toTitleParent.push_back(m.wParam);
        return 0;
    });
    Application::Instance()->SetMainWindow(&main_);
    SetMessageProc(WindowHandle(&main_), [&](Message& m) -> LRESULT {
        if (m.message == WM_COMMAND)
            toMain.push_back(m.wParam);
        return 0;
    });
    TestSheet& sheet = Open({{40}});
    TestPage& page = *sheet.pages[0];
    ASSERT_TRUE(page.HasAcceleratorTable());
    auto* edit = qobject_cast<QLineEdit*>(page.Item(TestPage::kEditId));
    ASSERT_TRUE(edit);

    // The edit box has the focus: B is typed into it, untranslated.
    FocusOn(edit);
    edit->clear();
    uitest::PressKey(edit, Qt::Key_B, Qt::NoModifier, "b");
    EXPECT_EQ(edit->text(), "b");
    EXPECT_TRUE(toTitleParent.empty());

    // The list has the focus: B and Ctrl+B are the host's commands, sent to the title window's
    // parent by the viewer's kind of host and to the main window by the photo editor's.
    FocusOn(page.Presets().List());
    uitest::PressKey(page.Presets().List(), Qt::Key_B, Qt::NoModifier, "b");
    uitest::PressKey(page.Presets().List(), Qt::Key_B, Qt::ControlModifier);
    EXPECT_EQ(toTitleParent, (std::vector<WPARAM>{MAKEWPARAM(kCommandB, 1), MAKEWPARAM(kCommandCtrlB, 1)}));
    host_.hostKind = 1;
    uitest::PressKey(page.Presets().List(), Qt::Key_B, Qt::NoModifier, "b");
    EXPECT_EQ(toMain, (std::vector<WPARAM>{MAKEWPARAM(kCommandB, 1)}));
    EXPECT_EQ(toTitleParent.size(), 2u);
}

} // namespace

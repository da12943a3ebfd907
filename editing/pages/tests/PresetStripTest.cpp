// The preset strip: built-in presets until the page's key exists, then the stored ones; Save
// with its name dialog and replace question, Delete with its confirmation, the last-used entry,
// and the selection that a changed control clears. The store is the private user hive, read
// back with the sqlite3 tool.

#include "editing/pages/PageResources.h"
#include "editing/pages/PresetControlsDialog.h"
#include "editing/pages/PresetNameDialog.h"
#include "editing/pages/tests/PresetStore.h"
#include "editing/testing/RecordingFilterCB.h"
#include "editing/testing/TestPage.h"
#include "platform/settings/Registry.h"
#include "platform/ui/TestHarness.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <QComboBox>
#include <QMessageBox>
#include <QPushButton>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace {

using presettest::RefuseNewValues;
using presettest::StoredNames;
using Names = std::vector<std::string>;

const char kLastUsed[] = "最近一次使用";
const char kPresetsRoot[] = "Software\\Qor Systems\\Fenwork\\Presets";

class PresetStrip : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        RegDeleteTree(HKEY_CURRENT_USER, "Software\\Qor Systems\\Fenwork");
        FilterInfo info{};
        page_.GetPageInfo(&info, &host_);
        page_.CreatePage(nullptr);
        SetMessageBoxHook([this](QMessageBox& box) {
            boxes_.push_back(box.text().toStdString());
            return answer_;
        });
    }

    void TearDown() override
    {
        SetMessageBoxHook({});
        SetDialogShownHook({});
        RefuseNewValues(false);
    }

    CPresetControlsDialog& Strip() { return page_.Presets(); }

    Names ListNames()
    {
        Names names;
        for (int i = 0; i < Strip().GetCount(); ++i)
            names.push_back(Strip().GetName(i));
        return names;
    }

    std::string Selected() { return Strip().GetName(Strip().GetCurSel()); }

    // The page's presets as the manager shows them: stored, else built in.
    void Show()
    {
        if (!Strip().LoadPresets("TestEffect"))
            Strip().LoadDefaultPresets();
    }

    // Save with this name typed in the name dialog and OK pressed.
    void SaveAs(const std::string& name)
    {
        SetDialogShownHook([name](HWND dialog) {
            SetDlgItemText(dialog, IDC_PRESET_NAME, name.c_str());
            SendMessage(dialog, WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
        });
        Strip().OnSave();
        SetDialogShownHook({});
    }

    // The strength stored in the entry of that name, -1 when none.
    int StrengthOf(const std::string& name)
    {
        for (int i = 0; i < Strip().GetCount(); ++i) {
            CommandDocument document;
            int strength = -1;
            if (Strip().GetName(i) == name && document.ReadSettings(*Strip().GetEntry(i)) &&
                document.GetIntParameter("Strength", &strength))
                return strength;
        }
        return -1;
    }

    bool started_ = (uitest::TestApplication(), true);
    RecordingFilterCB host_;
    TestPage page_{"TestEffect"};
    std::vector<std::string> boxes_;
    int answer_ = IDYES;
};

TEST_F(PresetStrip, FirstUseOffersTheBuiltInsAndSavingMakesTheKeyTheOnlySource)
{
    EXPECT_EQ(StoredNames("TestEffect"), "no key");
    Show();
    EXPECT_EQ(ListNames(), (Names{"Soft", "Strong"}));
    EXPECT_EQ(Selected(), "Soft");
    EXPECT_EQ(page_.loads, 0) << "selecting the first entry does not apply it";
    EXPECT_TRUE(Strip().List()->isEnabled());

    ASSERT_TRUE(Strip().SavePresets());
    EXPECT_EQ(StoredNames("TestEffect"), "Soft|Strong");

    // From now on the stored list is shown, also once it is empty.
    page_.builtIns = {{"Other", 1, 1.0}};
    Show();
    EXPECT_EQ(ListNames(), (Names{"Soft", "Strong"}));
    answer_ = IDYES;
    Strip().List()->setCurrentIndex(0);
    Strip().OnDelete();
    Strip().OnDelete();
    ASSERT_TRUE(Strip().SavePresets());
    EXPECT_EQ(StoredNames("TestEffect"), "");
    Show();
    EXPECT_TRUE(ListNames().empty()) << "an empty stored list is no reason to offer the built-ins again";
}

TEST_F(PresetStrip, APageWithoutBuiltInsShowsAnEmptyDisabledListButSaveStaysEnabled)
{
    page_.builtIns.clear();
    Show();
    EXPECT_EQ(Strip().GetCount(), 0);
    EXPECT_FALSE(Strip().List()->isEnabled());
    EXPECT_FALSE(Strip().DeleteButton()->isEnabled());
    EXPECT_TRUE(Strip().SaveButton()->isEnabled());
}

TEST_F(PresetStrip, TheLastUsedEntryOfAnEmptyListCanBeChosen)
{
    page_.builtIns.clear();
    Show();
    page_.SetStrength(44);
    Strip().RememberLastUsed();
    EXPECT_EQ(ListNames(), (Names{kLastUsed}));
    EXPECT_TRUE(Strip().List()->isEnabled());
    EXPECT_TRUE(Strip().DeleteButton()->isEnabled());
}

TEST_F(PresetStrip, StoredPresetsAreListedSortedAndTheFirstSelectedWithoutApplyingIt)
{
    const std::string doc = TestPage::Document(33, 2.5);
    const RegValueEntry values[] = {
        {"zeta", REG_BINARY, reinterpret_cast<const BYTE*>(doc.c_str()), static_cast<DWORD>(doc.size() + 1)},
        {"Alpha", REG_BINARY, reinterpret_cast<const BYTE*>(doc.c_str()), static_cast<DWORD>(doc.size() + 1)},
        {"beta", REG_BINARY, reinterpret_cast<const BYTE*>(doc.c_str()), static_cast<DWORD>(doc.size() + 1)}};
    ASSERT_EQ(RegReplaceKeyValues(HKEY_CURRENT_USER, (std::string(kPresetsRoot) + "\\TestEffect").c_str(), values, 3),
              ERROR_SUCCESS);
    Show();
    EXPECT_EQ(ListNames(), (Names{"Alpha", "beta", "zeta"}));
    EXPECT_EQ(Selected(), "Alpha");
    EXPECT_EQ(page_.loads, 0);

    // Choosing an entry gives its settings to the page, which asks for a preview.
    Strip().List()->setCurrentIndex(2);
    Strip().OnSelectionChanged();
    EXPECT_EQ(page_.Strength(), 33);
    EXPECT_EQ(Strip().List()->toolTip().toStdString(), "zeta");
    EXPECT_EQ(host_.Count("RequestPreview(0)"), 1);
}

struct SaveCase {
    const char* typed;
    int answer;
    int questions;        // replace questions asked
    Names names;          // the list afterwards
    const char* selected; // the entry selected afterwards
    int softStrength;     // what the entry "Soft" holds afterwards, -1 when gone
};

TEST_F(PresetStrip, SaveAsksOnceBeforeReplacingAndNoSavesNothing)
{
    const SaveCase cases[] = {
        {"Mine", IDYES, 0, {"Mine", "Soft", "Strong"}, "Mine", 10},
        {"Soft", IDNO, 1, {"Soft", "Strong"}, "Soft", 10},
        {"Soft", IDYES, 1, {"Soft", "Strong"}, "Soft", 66},
        // The store takes "soft" for "Soft": two such presets cannot both be kept, so ask.
        {"soft", IDNO, 1, {"Soft", "Strong"}, "Soft", 10},
        {"soft", IDYES, 1, {"soft", "Strong"}, "soft", -1},
    };
    for (const SaveCase& c : cases) {
        SCOPED_TRACE(std::string(c.typed) + (c.answer == IDYES ? " yes" : " no"));
        Show();
        page_.SetStrength(66);
        boxes_.clear();
        answer_ = c.answer;
        SaveAs(c.typed);
        EXPECT_EQ(static_cast<int>(boxes_.size()), c.questions);
        EXPECT_EQ(ListNames(), c.names);
        EXPECT_EQ(Selected(), c.selected);
        EXPECT_EQ(StrengthOf("Soft"), c.softStrength);
        EXPECT_TRUE(Strip().List()->isEnabled());
    }
}

TEST_F(PresetStrip, AnEmptyNameWarnsAndSavesNothing)
{
    Show();
    SaveAs("");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], PageString(IDS_EMPTY_PRESET_NAME));
    EXPECT_EQ(ListNames(), (Names{"Soft", "Strong"}));
}

TEST_F(PresetStrip, SavingUnderTheLastUsedNameReplacesThatEntry)
{
    Show();
    page_.SetStrength(20);
    Strip().RememberLastUsed();
    EXPECT_EQ(Selected(), kLastUsed);
    page_.SetStrength(21);
    SaveAs(kLastUsed);
    EXPECT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(ListNames(), (Names{"Soft", "Strong", kLastUsed}));
    EXPECT_EQ(StrengthOf(kLastUsed), 21);
}

TEST_F(PresetStrip, TheLastUsedEntryReplacesOnlyItselfAndIsAppliedOnRequest)
{
    Show();
    page_.SetStrength(5);
    SaveAs(std::string(kLastUsed) + " 2");
    page_.SetStrength(20);
    Strip().RememberLastUsed();
    page_.SetStrength(30);
    Strip().RememberLastUsed();
    EXPECT_EQ(ListNames(), (Names{"Soft", "Strong", kLastUsed, std::string(kLastUsed) + " 2"}))
        << "a user's preset whose name begins with the last-used name survives";
    EXPECT_EQ(StrengthOf(kLastUsed), 30);
    EXPECT_EQ(StrengthOf(std::string(kLastUsed) + " 2"), 5);

    page_.SetStrength(1);
    Strip().SelectLastUsed();
    EXPECT_EQ(page_.Strength(), 30);
    EXPECT_EQ(Selected(), kLastUsed);
}

TEST_F(PresetStrip, AChangedControlClearsTheSelectionAtTheNextRenderForGood)
{
    Show();
    Strip().List()->setCurrentIndex(1);
    Strip().OnSelectionChanged();
    ASSERT_EQ(page_.Strength(), 80);
    Strip().DeselectIfChanged();
    EXPECT_EQ(Selected(), "Strong") << "unchanged settings keep the preset selected";

    page_.SetStrength(81);
    EXPECT_EQ(Selected(), "Strong") << "only the render clears it";
    Strip().DeselectIfChanged();
    EXPECT_EQ(Strip().GetCurSel(), -1);
    page_.SetStrength(80);
    Strip().DeselectIfChanged();
    EXPECT_EQ(Strip().GetCurSel(), -1) << "setting the values back does not reselect";
}

TEST_F(PresetStrip, DeleteAsksAndTheLastDeletionDisablesTheListButNotSave)
{
    Show();
    answer_ = IDNO;
    Strip().OnDelete();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0], "確實要刪除 'Soft'嗎?");
    EXPECT_EQ(ListNames(), (Names{"Soft", "Strong"}));

    answer_ = IDYES;
    Strip().OnDelete();
    EXPECT_EQ(ListNames(), (Names{"Strong"}));
    EXPECT_EQ(page_.Strength(), 80) << "the first remaining entry is applied";
    Strip().OnDelete();
    EXPECT_EQ(Strip().GetCount(), 0);
    EXPECT_FALSE(Strip().List()->isEnabled());
    EXPECT_FALSE(Strip().DeleteButton()->isEnabled());
    EXPECT_TRUE(Strip().SaveButton()->isEnabled());
    EXPECT_TRUE(Strip().List()->toolTip().isEmpty());
    boxes_.clear();
    Strip().OnDelete();
    EXPECT_TRUE(boxes_.empty()) << "nothing selected, nothing asked";
}

TEST_F(PresetStrip, AStoreThatRefusesWritesKeepsTheOldPresets)
{
    Show();
    ASSERT_TRUE(Strip().SavePresets());
    SaveAs("Mine");
    RefuseNewValues(true);
    EXPECT_FALSE(Strip().SavePresets());
    RefuseNewValues(false);
    EXPECT_EQ(StoredNames("TestEffect"), "Soft|Strong");
    EXPECT_EQ(ListNames(), (Names{"Mine", "Soft", "Strong"})) << "the list in memory is kept";
    ASSERT_TRUE(Strip().SavePresets());
    EXPECT_EQ(StoredNames("TestEffect"), "Mine|Soft|Strong");
}

TEST_F(PresetStrip, NothingIsSavedBeforeAKeyWasLoaded)
{
    EXPECT_FALSE(Strip().SavePresets());
    EXPECT_EQ(StoredNames("TestEffect"), "no key");
}

} // namespace

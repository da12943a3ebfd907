// The keyword picker and its keyword-list dialog.

#include "browser/panes/KeywordPickers.h"
#include "browser/panes/PropertyResources.h"
#include "browser/panes/tests/KeywordTestSupport.h"

#include "core/ProgramHelp.h"
#include "platform/ui/TestKeys.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

namespace {

using keywordtest::KeywordFixture;
using KeywordPickers = KeywordFixture;

// The picker with the edit-list dialog's outcome in the test's hands.
class TestPicker : public CKeywordPickerDialog {
public:
    using CKeywordPickerDialog::CKeywordPickerDialog;
    std::function<bool(bool*)> master;

protected:
    bool RunMasterDialog(bool* changed) override { return master ? master(changed) : false; }
};

std::vector<std::string> Texts(QListWidget* list)
{
    std::vector<std::string> texts;
    for (int row = 0; row < list->count(); ++row)
        texts.push_back(list->item(row)->text().toStdString());
    return texts;
}

int PartialOf(QListWidget* list, const char* text)
{
    const QList<QListWidgetItem*> found = list->findItems(QString::fromUtf8(text), Qt::MatchExactly);
    return found.isEmpty() ? -1 : found.front()->data(kKeywordItemPartialRole).toInt();
}

void Select(QListWidget* list, const char* text)
{
    list->clearSelection();
    list->findItems(QString::fromUtf8(text), Qt::MatchExactly).front()->setSelected(true);
}

TEST_F(KeywordPickers, APartialKeywordStaysOnItsCarriersUnlessAssignedToAll)
{
    struct Case {
        const char* name;
        std::function<void(TestPicker&)> act;
        bool onAll;
    };
    const Case cases[] = {
        {"OK without changes", [](TestPicker&) {}, false},
        {"assign to all", [](TestPicker& p) { Select(p.Assigned(), "sea"); p.AssignToAll(); }, true},
        {"moved back and forth",
         [](TestPicker& p) {
             Select(p.Assigned(), "sea");
             p.MoveSelectedKeywords(p.Assigned(), p.Available());
             Select(p.Available(), "sea");
             p.MoveSelectedKeywords(p.Available(), p.Assigned());
         },
         true},
    };
    int round = 0;
    for (const Case& c : cases) {
        const std::string suffix = std::to_string(round++);
        DirEntryRefCountPtr a = Picture("a" + suffix + ".jpg", {"sea", "sky"});
        DirEntryRefCountPtr b = Picture("b" + suffix + ".jpg", {"sea", "sky"});
        DirEntryRefCountPtr third = Picture("c" + suffix + ".jpg", {"sky"});
        TestPicker picker(&metadataScope_->context, Selection({a, b, third}), 22, 2);
        picker.OnInitDialog();
        EXPECT_EQ(Texts(picker.Assigned()), (std::vector<std::string>{"sea", "sky"})) << c.name;
        EXPECT_EQ(Texts(picker.Available()), std::vector<std::string>{"harbour"}) << c.name;
        EXPECT_EQ(PartialOf(picker.Assigned(), "sea"), 1) << c.name;
        EXPECT_EQ(PartialOf(picker.Assigned(), "sky"), 0) << c.name;
        EXPECT_EQ(picker.PartialMode(), 1);
        c.act(picker);
        picker.OnOK();
        EXPECT_EQ(KeywordsOf(a), (std::vector<std::string>{"sea", "sky"})) << c.name;
        EXPECT_EQ(KeywordsOf(third), c.onAll ? (std::vector<std::string>{"sea", "sky"}) : std::vector<std::string>{"sky"})
            << c.name;
        EXPECT_EQ(picker.AssignedText(), "sea, sky") << c.name;
    }
}

TEST_F(KeywordPickers, ButtonsFollowTheSelections)
{
    DirEntryRefCountPtr a = Picture("a.jpg", {"sea"});
    DirEntryRefCountPtr b = Picture("b.jpg", {"sky"});
    TestPicker picker(&metadataScope_->context, Selection({a, b}), 22, 2);
    picker.OnInitDialog();
    auto enabled = [&](int id) { return picker.Item(id)->isEnabled(); };
    EXPECT_FALSE(enabled(CKeywordPickerDialog::IDC_ASSIGN));
    EXPECT_FALSE(enabled(CKeywordPickerDialog::IDC_REMOVE));
    EXPECT_TRUE(enabled(CKeywordPickerDialog::IDC_ASSIGN_TO_ALL)) << "nothing selected in the assigned list";
    Select(picker.Available(), "harbour");
    EXPECT_TRUE(enabled(CKeywordPickerDialog::IDC_ASSIGN));
    Select(picker.Assigned(), "sea");
    EXPECT_TRUE(enabled(CKeywordPickerDialog::IDC_REMOVE));
    EXPECT_TRUE(enabled(CKeywordPickerDialog::IDC_ASSIGN_TO_ALL));
    picker.MoveSelectedKeywords(picker.Available(), picker.Assigned());
    EXPECT_EQ(PartialOf(picker.Assigned(), "harbour"), 0);
    EXPECT_EQ(picker.Assigned()->selectedItems().value(0)->text().toStdString(), "harbour");
    EXPECT_FALSE(enabled(CKeywordPickerDialog::IDC_ASSIGN_TO_ALL)) << "a keyword of every entry selected";
}

TEST_F(KeywordPickers, KeywordsGoneFromTheListAreDroppedOnOK)
{
    DirEntryRefCountPtr a = Picture("a.jpg", {"sea", "harbour"});
    ASSERT_TRUE(Manager().DeleteLookupListItem(ids["harbour"]));
    TestPicker picker(&metadataScope_->context, Selection({a}), 22, 2);
    picker.OnInitDialog();
    EXPECT_EQ(Texts(picker.Assigned()), std::vector<std::string>{"sea"});
    EXPECT_EQ(Texts(picker.Available()), std::vector<std::string>{"sky"});
    picker.OnOK();
    EXPECT_EQ(KeywordsOf(a), std::vector<std::string>{"sea"});
}

TEST_F(KeywordPickers, EditingTheListReloadsBothListsKeepingTheAssignment)
{
    DirEntryRefCountPtr a = Picture("a.jpg", {"sea"});
    DirEntryRefCountPtr b = Picture("b.jpg", {});
    TestPicker picker(&metadataScope_->context, Selection({a, b}), 22, 2);
    picker.OnInitDialog();
    picker.master = [&](bool* changed) {
        std::int64_t id = 0;
        Manager().AddLookupListItem("New York", &id);
        Manager().RenameLookupListItem(ids["sky"], "Sky line");
        *changed = true;
        return true;
    };
    picker.EditList();
    EXPECT_TRUE(picker.MasterListChanged());
    EXPECT_EQ(Texts(picker.Assigned()), std::vector<std::string>{"sea"});
    EXPECT_EQ(PartialOf(picker.Assigned(), "sea"), 1);
    EXPECT_EQ(Texts(picker.Available()), (std::vector<std::string>{"New York", "Sky line", "harbour"}));
}

TEST_F(KeywordPickers, TheListDialogRefusesDuplicatesAndSeparatorsButTakesBlanks)
{
    CMasterKeywordPickerDialog dialog(&metadataScope_->context);
    dialog.OnInitDialog();
    struct Case {
        const char* typed;
        UINT message; // 0: added
    };
    const Case cases[] = {
        {"SEA", IDS_KEYWORD_ALREADY_ADDED},
        {"a,b", IDS_KEYWORD_SEPARATORS},
        {"a;b", IDS_KEYWORD_SEPARATORS},
        {"  New York  ", 0},
        {"   ", 0},
    };
    for (const Case& c : cases) {
        boxes.clear();
        dialog.NewKeyword()->setText(QString::fromUtf8(c.typed));
        dialog.Add();
        EXPECT_EQ(boxes, c.message ? std::vector<std::string>{PropertiesString(c.message)} : std::vector<std::string>{})
            << c.typed;
        EXPECT_TRUE(dialog.NewKeyword()->text().isEmpty());
    }
    EXPECT_EQ(Texts(dialog.List()), (std::vector<std::string>{"New York", "harbour", "sea", "sky"}));
    EXPECT_EQ(dialog.List()->selectedItems().value(0)->text().toStdString(), "New York");
    EXPECT_EQ(dialog.Pending().size(), 1u);
}

TEST_F(KeywordPickers, RenamesAndRemovalsAreWrittenInOrderOnOKOnly)
{
    CMasterKeywordPickerDialog dialog(&metadataScope_->context);
    dialog.OnInitDialog();
    auto item = [&](const char* text) { return dialog.List()->findItems(text, Qt::MatchExactly).value(0); };
    struct Rename {
        const char* from;
        const char* to;
        bool accepted;
        std::vector<std::string> messages;
    };
    const Rename renames[] = {
        {"sea", "Sea", false, {}},
        {"sea", "sky", false, {PropertiesString(IDS_KEYWORD_EXISTS)}},
        {"sea", "  ", false, {PropertiesString(IDS_KEYWORD_BLANK)}},
        {"sea", "Old Town", true, {}},
    };
    for (const Rename& r : renames) {
        boxes.clear();
        QListWidgetItem* target = item(r.from);
        ASSERT_TRUE(target) << r.from;
        EXPECT_EQ(dialog.Rename(target, QString::fromUtf8(r.to)), r.accepted) << r.to;
        EXPECT_EQ(target->text().toStdString(), r.accepted ? std::string(r.to) : std::string(r.from)) << r.to;
        EXPECT_EQ(boxes, r.messages) << r.to;
    }
    // Removing the last item leaves the new last item selected.
    Select(dialog.List(), "sky");
    dialog.Remove();
    EXPECT_EQ(dialog.List()->selectedItems().value(0)->text().toStdString(), "harbour");
    EXPECT_EQ(Texts(dialog.List()), (std::vector<std::string>{"Old Town", "harbour"}));
    std::vector<std::string> before;
    for (const CDBLookupListItemRec& record : ReadMasterKeywords(&metadataScope_->context))
        before.push_back(KeywordText(record));
    EXPECT_EQ(before, (std::vector<std::string>{"sea", "sky", "harbour"})) << "nothing written before OK";
    dialog.OnOK();
    EXPECT_TRUE(dialog.Changed());
    std::vector<std::string> after;
    for (const CDBLookupListItemRec& record : ReadMasterKeywords(&metadataScope_->context))
        after.push_back(KeywordText(record));
    std::sort(after.begin(), after.end());
    EXPECT_EQ(after, (std::vector<std::string>{"Old Town", "harbour"}));
}

// F1 on a control opens its topic; both dialogs list every working control of theirs.
std::vector<int> HelpTopics(QWidget& dialog, const std::vector<int>& controls)
{
    ProgramHelpRecorder recorder;
    for (int id : controls) {
        QWidget* control = GetDlgItem(&dialog, id);
        EXPECT_NE(control, nullptr) << id;
        if (!control)
            continue;
        control->setEnabled(true); // a disabled control never has the focus
        control->setFocus();
        uitest::PressKey(control, Qt::Key_F1);
    }
    return recorder.Topics();
}

TEST_F(KeywordPickers, F1OnAControlOpensItsTopic)
{
    TestPicker picker(&metadataScope_->context, Selection({Picture("a.jpg", {"sea"})}), 22, 2);
    picker.OnInitDialog();
    picker.show();
    EXPECT_EQ(HelpTopics(picker, {3020, 3021, 3025, 3027, 3026, 3453}),
              (std::vector<int>{601, 602, 603, 604, 605, 606}));
    EXPECT_TRUE(qobject_cast<QLabel*>(GetDlgItem(&picker, CKeywordPickerDialog::IDC_AVAILABLE_LABEL)));
    EXPECT_TRUE(qobject_cast<QLabel*>(GetDlgItem(&picker, CKeywordPickerDialog::IDC_ASSIGNED_LABEL)));

    CMasterKeywordPickerDialog list(&metadataScope_->context);
    list.OnInitDialog();
    list.show();
    EXPECT_EQ(HelpTopics(list, {3019, 3023, 3024, 3018, 3022}), (std::vector<int>{611, 612, 613, 614, 615}));
}

} // namespace

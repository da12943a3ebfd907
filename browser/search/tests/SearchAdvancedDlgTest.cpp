// The conditions group and its list: operators and values edited in place, the column that
// fits the longest sentence, the picker that comes back for a used field, conditions without
// a value when a search starts, and the calendar's date condition.

#include "browser/search/SearchAdvancedDlg.h"
#include "browser/testing/RecordingBrowser.h"
#include "browser/viewfilter/ViewFilter.h"
#include "model/tests/ModelTestSupport.h"
#include "platform/base/Time.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>

namespace {

constexpr int kGroup = 1;
constexpr int kFlagTag = 13, kTextTag = 19, kCountTag = 29, kDateTag = 11, kListTag = 30;

class CalendarBrowser : public browsertest::RecordingBrowser {
public:
    using RecordingBrowser::RecordingBrowser;
    void GetFilterSelection(CDirRefTable&, std::vector<CCategory>&, std::vector<CCalendarDateRange>& out) override
    {
        out = ranges;
    }
    std::vector<CCalendarDateRange> ranges;
};

FILETIME Day(int year, int month, int day, int hour = 0, int minute = 0, int second = 0)
{
    SYSTEMTIME st{};
    st.wYear = WORD(year);
    st.wMonth = WORD(month);
    st.wDay = WORD(day);
    st.wHour = WORD(hour);
    st.wMinute = WORD(minute);
    st.wSecond = WORD(second);
    FILETIME ft{};
    SystemTimeToFileTime(&st, &ft);
    return ft;
}

class SearchAdvancedDlgTest : public ModelTest {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        ModelTest::SetUp();
        const struct {
            int tag, type;
            const char* name;
        } fields[] = {{kFlagTag, 3, "Is Read-Only"}, {kTextTag, 6, "Title"}, {kCountTag, 0, "Width"},
                      {kDateTag, 4, "File Created Time"}, {kListTag, 8, "Orientation"}};
        for (const auto& f : fields) {
            MetadataField* field = Context().AddMetadataField(kGroup, f.tag, f.type, 0x100 + f.tag);
            field->name = f.name;
            field->viewBits = 4;
        }
        browser = std::make_unique<CalendarBrowser>(&Context());
        dialog = std::make_unique<CSearchAdvancedDlg>(browser.get(), nullptr);
        dialog->OnInitDialog();
        dialog->resize(400, 200);
        dialog->show();
        SetMessageBoxHook([this](QMessageBox& box) {
            messages.push_back(box.text().toStdString());
            return answer;
        });
    }
    void TearDown() override
    {
        SetMessageBoxHook({});
        dialog.reset();
        browser.reset();
        ModelTest::TearDown();
    }
    CSearchAdvancedListView& List() { return *dialog->List(); }
    SearchConditionItem& Row(int row)
    {
        List().LayOutRow(row);
        return *List().ItemAt(row);
    }
    static void Key(QWidget* widget, int key)
    {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(widget, &press);
    }

    std::unique_ptr<CalendarBrowser> browser;
    std::unique_ptr<CSearchAdvancedDlg> dialog;
    std::vector<std::string> messages;
    int answer = IDOK;
};

TEST_F(SearchAdvancedDlgTest, BooleanOperatorsShowTrueAndFalse)
{
    ASSERT_TRUE(dialog->AddCondition(kGroup, kFlagTag, true));
    List().ClickAt(Row(0).oper.center());
    QComboBox* operators = List().Operators();
    ASSERT_TRUE(operators->isVisible());
    ASSERT_EQ(operators->count(), 2);
    EXPECT_EQ(operators->itemText(0).toStdString(), "是");
    EXPECT_EQ(operators->itemText(1).toStdString(), "不是");
    EXPECT_EQ(Row(0).value1Text, "真");
    operators->setCurrentIndex(1);
    Q_EMIT operators->activated(1);
    EXPECT_FALSE(operators->isVisible());
    EXPECT_EQ(Row(0).value1Text, "偽");
    EXPECT_EQ(Row(0).operatorText, "是");
}

TEST_F(SearchAdvancedDlgTest, ASingleOperatorOpensNothingAndNorDoesTheBlankAfterAValue)
{
    ASSERT_TRUE(dialog->AddCondition(kGroup, kListTag, true));
    ASSERT_EQ(Row(0).condition->operators.size(), 1u);
    List().ClickAt(Row(0).oper.center());
    EXPECT_FALSE(List().Operators()->isVisible());
    EXPECT_EQ(List().EditingItem(), nullptr);
    ASSERT_TRUE(dialog->AddCondition(kGroup, kCountTag, true));
    List().ClickAt(Row(1).value2.center());
    EXPECT_FALSE(List().ValueEdit(true)->isVisible()) << "the second value counts only for Between";
    EXPECT_EQ(List().EditingItem(), nullptr);
}

TEST_F(SearchAdvancedDlgTest, EscapeKeepsTheValueAndEnterTakesAValidOne)
{
    ASSERT_TRUE(dialog->AddCondition(kGroup, kCountTag, true));
    auto& width = static_cast<CIntSearchProperty&>(*Row(0).condition);
    width.value1 = 7;
    List().ClickAt(Row(0).value1.center());
    QLineEdit* edit = List().ValueEdit(false);
    ASSERT_TRUE(edit->isVisible());
    EXPECT_EQ(edit->text().toStdString(), "7");
    edit->setText("640");
    Key(edit, Qt::Key_Escape);
    EXPECT_FALSE(edit->isVisible());
    EXPECT_EQ(width.value1, 7);
    List().ClickAt(Row(0).value1.center());
    edit->setText("640");
    Key(edit, Qt::Key_Return);
    EXPECT_EQ(width.value1, 640);
    List().ClickAt(Row(0).value1.center());
    edit->setText("wide");
    Key(edit, Qt::Key_Return);
    EXPECT_EQ(width.value1, 640) << "a refused value changes nothing";
    EXPECT_EQ(messages.size(), 1u);
}

// Dates, lookup items and fractions open their dialogs; "before" a date edits the end of its
// range, which its single value shows.
TEST_F(SearchAdvancedDlgTest, DatesItemsAndFractionsOpenTheirDialogs)
{
    MetadataField* exposure = Context().AddMetadataField(kGroup, 54, 10, 0x136);
    exposure->name = "Exposure Time";
    exposure->viewBits = 4;
    ASSERT_TRUE(dialog->AddCondition(kGroup, kDateTag, true));
    ASSERT_TRUE(dialog->AddCondition(kGroup, kListTag, true));
    ASSERT_TRUE(dialog->AddCondition(kGroup, 54, true));
    std::vector<std::string> opened;
    List().editDates = [&](CDateSearchProperty& date) {
        opened.push_back("dates");
        date.value2.time.wDay = 1;
        return true;
    };
    List().editItems = [&](CListSearchProperty& list) {
        opened.push_back("items");
        list.items = {4};
        return true;
    };
    List().editRational = [&](CRationalSearchProperty& r, bool second) {
        opened.push_back(second ? "second fraction" : "fraction");
        r.SetRational(second, -1, 250);
        return true;
    };
    auto& date = static_cast<CDateSearchProperty&>(*Row(0).condition);
    date.value2.time = {2004, 3, 0, 10, 23, 59, 59, 0};
    EXPECT_EQ(Row(0).value2Text, "03/10/2004 23:59:59");
    List().ClickAt(Row(0).value1.center());
    List().ClickAt(Row(1).value1.center());
    List().ClickAt(Row(2).value1.center());
    List().ClickAt(Row(2).oper.center());
    List().Operators()->setCurrentIndex(6);
    Q_EMIT List().Operators()->activated(6);
    List().ClickAt(Row(2).value2.center());
    EXPECT_EQ(opened, (std::vector<std::string>{"dates", "items", "fraction", "second fraction"}));
    EXPECT_EQ(Row(0).value2Text, "03/01/2004 23:59:59");
    EXPECT_EQ(Row(2).value1Text, "-1/250");
    EXPECT_EQ(Row(2).condition->op, QP_BETWEEN);
}

TEST_F(SearchAdvancedDlgTest, ALongConditionWidensTheColumnWithSpareRoom)
{
    ASSERT_TRUE(dialog->AddCondition(kGroup, kTextTag, true));
    auto& title = static_cast<CStringSearchProperty&>(*Row(0).condition);
    title.value1 = std::string(120, 'x');
    Row(0).measured = false;
    Row(0);
    const int sentence = QFontMetrics(List().font()).horizontalAdvance(
        QString::fromStdString("Title 是 " + title.value1));
    EXPECT_EQ(List().ColumnWidth(), sentence + CSearchAdvancedListView::kSpare);
}

TEST_F(SearchAdvancedDlgTest, AUsedFieldIsRefusedAndThePickerComesBack)
{
    std::vector<std::vector<std::pair<int, int>>> picks = {
        {{kGroup, kTextTag}}, {{kGroup, kCountTag}, {kGroup, kTextTag}}, {}, {{kGroup, kFlagTag}}};
    std::size_t runs = 0;
    dialog->pickFields = [&](std::vector<std::pair<int, int>>& picked) {
        picked = picks[runs++];
        return true;
    };
    dialog->AddConditions();
    EXPECT_EQ(runs, 1u);
    dialog->AddConditions();
    EXPECT_EQ(runs, 4u) << "a used last field and an empty pick bring the picker back";
    EXPECT_EQ(messages, std::vector<std::string>{"此準則已被用於這次搜尋。"});
    EXPECT_EQ(List().count(), 3);
}

TEST_F(SearchAdvancedDlgTest, AnEmptyTextAnsweredNoIsRemovedAndTheSearchRuns)
{
    ASSERT_TRUE(dialog->AddCondition(kGroup, kCountTag, true));
    ASSERT_TRUE(dialog->AddCondition(kGroup, kTextTag, true));
    answer = IDNO;
    SearchRequestNotification request;
    EXPECT_TRUE(dialog->FillRequest(request));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_NE(messages[0].find("Title"), std::string::npos);
    EXPECT_EQ(List().count(), 1);
    ASSERT_EQ(request.phrases.size(), 1u);
    EXPECT_EQ(request.phrases[0].fieldName, std::to_string(0x100 + kCountTag));
    EXPECT_TRUE(dialog->AddCondition(kGroup, kTextTag, true)) << "the removed field is free again";

    answer = IDCANCEL;
    SearchRequestNotification cancelled;
    EXPECT_FALSE(dialog->FillRequest(cancelled));
    EXPECT_TRUE(cancelled.phrases.empty());
    EXPECT_TRUE(List().ValueEdit(false)->isVisible()) << "the value opens for editing";
}

TEST_F(SearchAdvancedDlgTest, TheCalendarKeepsOneDateConditionBesideTheUsersOnes)
{
    ASSERT_TRUE(dialog->AddCondition(kGroup, kCountTag, true));
    browser->ranges = {{Day(2004, 3, 1), Day(2004, 3, 1, 23, 59, 59)}, {Day(2004, 3, 5), Day(2004, 3, 6, 23, 59, 59)}};
    dialog->AddCalendarCondition(true);
    ASSERT_EQ(List().count(), 2);
    auto* date = dynamic_cast<CDateSearchProperty*>(dialog->Condition(1));
    ASSERT_NE(date, nullptr);
    EXPECT_EQ(date->op, QP_BETWEEN);
    EXPECT_EQ(date->GetValueText(false), "03/01/2004 00:00:00");
    EXPECT_EQ(date->GetValueText(true), "03/06/2004 23:59:59");
    browser->ranges = {{Day(2005, 7, 2), Day(2005, 7, 2, 23, 59, 59)}};
    dialog->AddCalendarCondition(true);
    ASSERT_EQ(List().count(), 2);
    EXPECT_EQ(dialog->Condition(1), date);
    EXPECT_EQ(date->GetValueText(false), "07/02/2005 00:00:00");
    dialog->AddCalendarCondition(false);
    EXPECT_EQ(List().count(), 2) << "without force the filter must show dates";

    dialog->ClearConditions(true);
    ASSERT_EQ(List().count(), 1);
    EXPECT_EQ(dialog->Condition(0)->kind, kSearchInt);
    EXPECT_TRUE(dialog->AddCondition(kGroup, kDateTag, true));
}

} // namespace

#include "platform/ui/LayoutCheck.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/TestHarness.h"

#include <QPixmap>
#include <QToolButton>

#include <string>
#include <vector>

namespace {

constexpr DWORD V = 0x10000000; // WS_VISIBLE

bool Mentions(const std::vector<std::string>& faults, const std::string& part)
{
    for (const std::string& fault : faults)
        if (fault.find(part) != std::string::npos)
            return true;
    return false;
}

std::string Joined(const std::vector<std::string>& faults)
{
    std::string out;
    for (const std::string& fault : faults)
        out += fault + "\n";
    return out;
}

// A dialog laid out as the system's are: a group box holding a label, a combo box whose
// template height is its dropped-down list (and another and an edit on the same spot, shown in
// its stead), an edit and a check box, and the buttons below.
const DialogItemResource kSound[] = {
    {"Button", "選項", -1, 7, 7, 186, 62, V | BS_GROUPBOX},
    {"Static", "頁面樣式(&S):", 1001, 14, 20, 50, 8, V},
    {"ComboBox", "", 1002, 68, 18, 118, 100, V | CBS_DROPDOWNLIST},
    {"ComboBox", "", 1006, 68, 18, 118, 100, V | CBS_DROPDOWNLIST}, // shown in turn with 1002
    {"Edit", "", 1007, 68, 18, 118, 14, V | ES_READONLY},           // and so is this edit
    {"Edit", "", 1003, 68, 34, 118, 12, V},
    {"Button", "每次都詢問", 1004, 14, 52, 100, 10, V | BS_AUTOCHECKBOX},
    {"Button", "確定", 1, 89, 76, 50, 14, V | BS_DEFPUSHBUTTON},
    {"Button", "取消", 2, 143, 76, 50, 14, V},
    {"Button", "hidden far away", 1005, 400, 400, 50, 14, 0},
};

struct FaultCase {
    const char* name;
    DialogItemResource item;
    const char* fault; // a part of the fault line
};

const FaultCase kFaults[] = {
    {"a button over the OK button", {"Button", "說明", 1010, 80, 78, 40, 14, V}, "overlap"},
    {"a button past the bottom", {"Button", "全部標記", 1011, 7, 90, 50, 14, V}, "partly outside its window"},
    {"a check box across the group box's edge",
     {"Button", "保留", 1012, 150, 60, 40, 10, V | BS_AUTOCHECKBOX},
     "partly outside its group box"},
    {"a label too narrow for its text", {"Static", "全部取消標記的影像", 1013, 7, 76, 20, 8, V}, "its text needs"},
    {"a button too narrow for its text", {"Button", "全部取消標記", 1014, 7, 76, 24, 14, V}, "its text needs"},
    {"a label too low for its line", {"Static", "標記", 1015, 7, 76, 30, 4, V}, "its text needs"},
    {"an edit from the list's corner but narrower", {"Edit", "", 1016, 68, 18, 60, 14, V}, "overlap"},
};

class LayoutCheckTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        module_ = RegisterStringTable("LayoutCheckTest", nullptr, 0);
    }

    std::vector<std::string> Check(std::vector<DialogItemResource> items, double scale, short height = 97)
    {
        items_ = std::move(items);
        resource_ = {"測試", 0, 0, 200, height, DS_SETFONT, "新細明體", 9, items_.data(), items_.size()};
        RegisterDialog(module_, 100, resource_);
        return CheckDialogTemplate(module_, 100, scale);
    }

    HINSTANCE module_ = nullptr;
    std::vector<DialogItemResource> items_;
    DialogResource resource_{};
};

TEST_F(LayoutCheckTest, AWellLaidOutDialogPassesAtEveryScale)
{
    for (double scale : {1.0, 1.25, 1.5}) {
        const auto faults = Check({std::begin(kSound), std::end(kSound)}, scale);
        EXPECT_TRUE(faults.empty()) << scale << "\n" << Joined(faults);
    }
}

TEST_F(LayoutCheckTest, FindsEachKindOfFaultAtEveryScale)
{
    for (const FaultCase& c : kFaults)
        for (double scale : {1.0, 1.25, 1.5}) {
            std::vector<DialogItemResource> items(std::begin(kSound), std::end(kSound));
            items.push_back(c.item);
            const auto faults = Check(items, scale);
            EXPECT_TRUE(Mentions(faults, c.fault)) << c.name << " at " << scale << "\n" << Joined(faults);
        }
}

TEST_F(LayoutCheckTest, ADialogTooShortForItsButtonsIsFound)
{
    const auto faults = Check({std::begin(kSound), std::end(kSound)}, 1.0, 80);
    EXPECT_TRUE(Mentions(faults, "Button 1 \"確定\": lies partly outside its window")) << Joined(faults);
}

TEST_F(LayoutCheckTest, ListsTheDialogsCheckedPerModule)
{
    Check({std::begin(kSound), std::end(kSound)}, 1.0);
    const LayoutReport report = CheckRegisteredDialogs();
    EXPECT_GE(report.checked.at("LayoutCheckTest"), 1);
    for (const std::string& fault : report.faults)
        EXPECT_EQ(fault.find("LayoutCheckTest"), std::string::npos) << fault;
}

TEST_F(LayoutCheckTest, TheKnownFaultsListMayOnlyShrink)
{
    std::vector<DialogItemResource> items(std::begin(kSound), std::end(kSound));
    items.push_back(kFaults[0].item);
    Check(items, 1.0);
    const LayoutReport report = CheckRegisteredDialogs({1.0}, module_);
    EXPECT_EQ(report.checked.size(), 1u);
    EXPECT_TRUE(UnexpectedLayout(report, module_, {100}).empty());
    EXPECT_TRUE(Mentions(UnexpectedLayout(report, module_, {}), "LayoutCheckTest dialog 100 at 100 %: "));

    Check({std::begin(kSound), std::end(kSound)}, 1.0);
    const auto healed = UnexpectedLayout(CheckRegisteredDialogs({1.0}, module_), module_, {100});
    EXPECT_TRUE(Mentions(healed, "dialog 100 is laid out well now")) << Joined(healed);
}

// A module whose dialogs nobody has opened yet: its templates are listed all the same.
const DialogItemResource kUnopenedItems[] = {{"Button", "確定", 1, 10, 10, 50, 14, V}};
const DialogResource kUnopened = {"未開啟", 0, 0, 70, 34, DS_SETFONT, "新細明體", 9, kUnopenedItems, 1};
int g_unopenedRegistrations = 0;
void RegisterUnopened()
{
    ++g_unopenedRegistrations;
    RegisterDialog(RegisterStringTable("LayoutCheckUnopened", nullptr, 0), 7, kUnopened);
}
[[maybe_unused]] const bool kUnopenedListed = ListDialogTemplates(&RegisterUnopened);

// Two controls of one dialog on one access key: the key reaches only one of them. A hidden
// control, a shown "&&" and a letter of its own are no clash.
TEST_F(LayoutCheckTest, ControlsSharingAnAccessKeyAreFound)
{
    const struct {
        const char* name;
        DialogItemResource item;
        const char* clash; // "" when none
    } cases[] = {
        {"a check box on the label's key",
         {"Button", "保留原檔(&S)", 1020, 14, 90, 80, 10, V | BS_AUTOCHECKBOX},
         "&S: QLabel 1001 \"頁面樣式(S):\", QCheckBox 1020 \"保留原檔(S)\""},
        {"the same key in another case", {"Button", "略過(&s)", 1021, 14, 90, 80, 10, V | BS_AUTOCHECKBOX}, "&S: "},
        {"a hidden control", {"Button", "保留原檔(&S)", 1022, 14, 90, 80, 10, BS_AUTOCHECKBOX}, ""},
        {"an ampersand shown", {"Button", "A && S", 1023, 14, 90, 80, 10, V | BS_AUTOCHECKBOX}, ""},
        {"a key of its own", {"Button", "保留原檔(&K)", 1024, 14, 90, 80, 10, V | BS_AUTOCHECKBOX}, ""},
    };
    for (const auto& c : cases) {
        std::vector<DialogItemResource> items(std::begin(kSound), std::end(kSound));
        items.push_back(c.item);
        Check(items, 1.0, 110);
        const LayoutReport report = CheckRegisteredAccessKeys(module_);
        if (*c.clash) {
            EXPECT_TRUE(Mentions(report.faults, std::string("LayoutCheckTest dialog 100: ") + c.clash))
                << c.name << "\n" << Joined(report.faults);
            EXPECT_TRUE(UnexpectedLayout(report, module_, {100}).empty()) << c.name;
        } else {
            EXPECT_EQ(Joined(report.faults), "") << c.name;
        }
    }
}

TEST(LayoutCheckLists, TemplatesOfDialogsNotOpenedYetAreListedOnce)
{
    uitest::TestApplication();
    const HINSTANCE unopened = RegisterStringTable("LayoutCheckUnopened", nullptr, 0);
    const LayoutReport report = CheckRegisteredDialogs({1.0}, unopened);
    EXPECT_EQ(report.checked.count("LayoutCheckUnopened") ? report.checked.at("LayoutCheckUnopened") : 0, 1);
    EXPECT_TRUE(report.faults.empty());
    CheckRegisteredDialogs({1.0}, unopened);
    EXPECT_EQ(g_unopenedRegistrations, 1);
}

} // namespace

namespace {

// A bar's buttons: a picture alone keeps its text for the tool tip, a text below the picture
// needs the wider of the two, a text beside it needs both.
TEST(LayoutCheckBars, ToolButtonsNeedRoomForWhatTheyShow)
{
    uitest::TestApplication();
    QPixmap picture(24, 24);
    picture.fill(Qt::blue);
    const struct {
        Qt::ToolButtonStyle style;
        int width;
        bool fault;
    } cases[] = {
        {Qt::ToolButtonIconOnly, 30, false},
        {Qt::ToolButtonTextUnderIcon, 0, false}, // as wide as it asks
        {Qt::ToolButtonTextBesideIcon, 40, true},
    };
    for (const auto& c : cases) {
        QWidget bar;
        bar.resize(300, 60);
        auto* button = new QToolButton(&bar);
        button->setIcon(QIcon(picture));
        button->setIconSize(QSize(24, 24));
        button->setText("全部取消標記");
        button->setToolButtonStyle(c.style);
        button->setGeometry(0, 0, c.width ? c.width : button->sizeHint().width(), 50);
        bar.show();
        EXPECT_EQ(!CheckLayout(&bar).empty(), c.fault) << c.style << "\n" << Joined(CheckLayout(&bar));
    }
}

} // namespace

#include "platform/ui/TestLayout.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// A window laid out by its layouts: a label beside an edit, and the buttons below.
std::unique_ptr<QWidget> LaidOutWindow()
{
    auto window = std::make_unique<QWidget>();
    auto* column = new QVBoxLayout(window.get());
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel("資料夾名稱(&N):"));
    row->addWidget(new QLineEdit);
    column->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(new QPushButton("確定"));
    buttons->addWidget(new QPushButton("取消"));
    column->addLayout(buttons);
    return window;
}

TEST(CodeBuiltLayout, AWindowLaidOutByItsLayoutsPassesAtEveryScale)
{
    const auto faults = uitest::CodeBuiltLayoutFaults("layout", &LaidOutWindow);
    EXPECT_TRUE(faults.empty()) << Joined(faults);
    uitest::CodeBuiltLayoutCheck check("CodeBuiltLayoutTest");
    check.Expect("layout", &LaidOutWindow);
    EXPECT_EQ(check.Checked(), 1);
}

// A label made as wide as its text at the default size is too narrow once the text grows: the
// fault is found at the larger scales, named with the window and the scale, and the
// application's font is as it was afterwards.
TEST(CodeBuiltLayout, AWidthFixedAtTheDefaultTextSizeFailsAtTheLargerScales)
{
    uitest::TestApplication();
    const QFont before = QApplication::font();
    const QString text = QStringLiteral("全部取消標記的影像");
    const int width = QLabel(text).sizeHint().width();
    const auto faults = uitest::CodeBuiltLayoutFaults("fixed", [&] {
        auto window = std::make_unique<QWidget>();
        window->resize(400, 100);
        auto* label = new QLabel(text, window.get());
        label->setGeometry(10, 10, width, 40);
        return window;
    });
    EXPECT_FALSE(Mentions(faults, "fixed at 100 %")) << Joined(faults);
    EXPECT_TRUE(Mentions(faults, "fixed at 125 %: QLabel \"全部取消標記的影像\": its text needs")) << Joined(faults);
    EXPECT_TRUE(Mentions(faults, "fixed at 150 %: QLabel")) << Joined(faults);
    EXPECT_EQ(QApplication::font(), before);
}

// A sheet's pages are laid out as each is shown: the check looks at the page it shows, and a
// faulty page is found once it is the one shown.
TEST(CodeBuiltLayout, OfAStackOnlyThePageShownIsChecked)
{
    for (int shown : {0, 1}) {
        const auto faults = uitest::CodeBuiltLayoutFaults("sheet", [shown] {
            auto window = std::make_unique<QWidget>();
            auto* column = new QVBoxLayout(window.get());
            auto* stack = new QStackedWidget;
            column->addWidget(stack);
            stack->addWidget(LaidOutWindow().release());
            auto* crowded = new QWidget;
            crowded->setMinimumSize(300, 100);
            new QPushButton("下一步(&N) >", crowded);
            (new QPushButton("完成", crowded))->move(20, 5);
            stack->addWidget(crowded);
            stack->setCurrentIndex(shown);
            return window;
        });
        EXPECT_EQ(Mentions(faults, "overlap"), shown == 1) << shown << "\n" << Joined(faults);
    }
}

// A dialog a function builds and runs itself is checked as it is shown, then cancelled.
TEST(CodeBuiltLayout, ADialogRunByItsOwnFunctionIsCheckedAsItIsShown)
{
    int answers = 0;
    const auto faults = uitest::ShownDialogLayoutFaults("question", [&] {
        DialogBase dialog;
        auto* column = new QVBoxLayout(&dialog);
        column->addWidget(new QLabel("要備份目錄嗎？"));
        auto* crowded = new QWidget;
        crowded->setMinimumSize(200, 40);
        new QPushButton("確定", crowded);
        (new QPushButton("取消", crowded))->move(10, 0);
        column->addWidget(crowded);
        answers += dialog.DoModal() == IDCANCEL;
    });
    EXPECT_EQ(answers, 3);
    EXPECT_TRUE(Mentions(faults, "question at 150 %: QPushButton \"確定\" and QPushButton \"取消\" overlap"))
        << Joined(faults);
    const auto none = uitest::ShownDialogLayoutFaults("nothing", [] {}, {1.0});
    EXPECT_TRUE(Mentions(none, "nothing at 100 %: no dialog was shown")) << Joined(none);
}

TEST(CodeBuiltLayout, AMakerThatBuildsNothingIsAFault)
{
    const auto faults = uitest::CodeBuiltLayoutFaults("none", [] { return std::unique_ptr<QWidget>(); }, {1.0});
    EXPECT_TRUE(Mentions(faults, "none at 100 %: nothing was built")) << Joined(faults);
}

// A window only an opener reaches (a module's own dialog, run modally) is checked while it
// shows, at each scale, and an opener that shows nothing is a fault.
TEST(CodeBuiltLayout, AWindowOnlyAnOpenerReachesIsCheckedWhileItShows)
{
    uitest::TestApplication();
    const QString text = QStringLiteral("全部取消標記的影像");
    const int width = QLabel(text).sizeHint().width();
    int opened = 0;
    const auto faults = uitest::OpenedWindowLayoutFaults("modal", [&](const std::function<void(QWidget*)>& check) {
        QDialog dialog;
        dialog.resize(400, 100);
        (new QLabel(text, &dialog))->setGeometry(10, 10, width, 40);
        QTimer::singleShot(0, &dialog, [&] {
            ++opened;
            check(&dialog);
            dialog.reject();
        });
        dialog.exec();
    });
    EXPECT_EQ(opened, 3);
    EXPECT_FALSE(Mentions(faults, "modal at 100 %")) << Joined(faults);
    EXPECT_TRUE(Mentions(faults, "modal at 150 %: QLabel \"全部取消標記的影像\": its text needs")) << Joined(faults);
    const auto none = uitest::OpenedWindowLayoutFaults("none", [](const std::function<void(QWidget*)>&) {}, {1.0});
    EXPECT_TRUE(Mentions(none, "none at 100 %: nothing was shown")) << Joined(none);
}

} // namespace

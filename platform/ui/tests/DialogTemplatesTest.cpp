#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TestHarness.h"

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

#include <string>
#include <vector>

namespace {

constexpr DWORD kShown = 0x50000000 | WS_TABSTOP;  // WS_CHILD | WS_VISIBLE

enum : int {
    IDC_NAME = 3824,
    IDC_SERIAL = 3773,
    IDC_KEEP = 1001,
    IDC_MANUAL = 1002,
    IDC_FIRST_A = 1010,
    IDC_FIRST_B = 1011,
    IDC_SECOND_A = 1012,
    IDC_HIDDEN = 1020,
    IDC_ANGLE = 1030,
    IDC_UNKNOWN = 1031,
};

const DialogItemResource kItems[] = {
    {"Static", "標題：", -1, 7, 7, 40, 8, kShown},
    {"Edit", "", IDC_NAME, 50, 5, 120, 14, kShown},
    {"Edit", "", IDC_SERIAL, 50, 22, 120, 14, kShown | ES_READONLY | WS_DISABLED},
    {"Button", "保留", IDC_KEEP, 7, 40, 60, 10, kShown | BS_AUTOCHECKBOX},
    {"Button", "手動", IDC_MANUAL, 7, 52, 60, 10, kShown | BS_CHECKBOX},
    {"Button", "甲", IDC_FIRST_A, 7, 64, 40, 10, kShown | BS_AUTORADIOBUTTON | WS_GROUP},
    {"Button", "乙", IDC_FIRST_B, 50, 64, 40, 10, kShown | BS_AUTORADIOBUTTON},
    {"Button", "丙", IDC_SECOND_A, 7, 76, 40, 10, kShown | BS_AUTORADIOBUTTON | WS_GROUP},
    {"Static", "看不見", IDC_HIDDEN, 7, 88, 40, 8, 0x40000000},
    {"AngleControl", "", IDC_ANGLE, 100, 40, 40, 40, kShown},
    {"NoSuchClass", "", IDC_UNKNOWN, 150, 40, 10, 10, kShown},
    {"Button", "確定", IDOK, 70, 100, 50, 14, kShown | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 125, 100, 50, 14, kShown},
};

const DialogResource kDialog = {"插入光碟", 0, 0, 180, 120, DS_SETFONT, "MS Shell Dlg", 8, kItems, std::size(kItems)};
const DialogResource kNoFont = {"無字型", 0, 0, 100, 50, 0, nullptr, 0, kItems, 2};

HINSTANCE Module()
{
    static HINSTANCE instance = [] {
        static const StringResource strings[] = {{1, "DialogTemplatesTest"}};
        HINSTANCE m = RegisterStringTable("DialogTemplatesTest", strings);
        RegisterDialog(m, 217, kDialog);
        RegisterDialog(m, 218, kNoFont);
        RegisterWindowClass("AngleControl", [](QWidget* parent, const DialogItemResource&) {
            auto* w = new QWidget(parent);
            w->setObjectName("angle");
            return w;
        });
        return m;
    }();
    return instance;
}

// What the dialog procedure saw; the procedure is a plain function, as in the system.
struct ProcLog {
    std::vector<std::pair<int, WORD>> commands;
    LPARAM initParam = 0;
    std::string nameAtOk;
    bool endInInit = false;
};
ProcLog* g_log = nullptr;

std::intptr_t TestProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        g_log->initParam = lParam;
        SetDlgItemText(dialog, IDC_SERIAL, "A1B2-C3D4");
        if (g_log->endInInit)
            EndDialog(dialog, 42);
        return TRUE;
    case WM_COMMAND: {
        const int id = static_cast<int>(wParam & 0xFFFF);
        const WORD code = static_cast<WORD>(wParam >> 16);
        g_log->commands.emplace_back(id, code);
        if (id == IDOK && code == BN_CLICKED) {
            g_log->nameAtOk = GetDlgItemText(dialog, IDC_NAME);
            EndDialog(dialog, IDOK);
        } else if (id == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
        }
        return TRUE;
    }
    default:
        return FALSE;
    }
}

class DialogTemplates : public ::testing::Test {
protected:
    void SetUp() override
    {
        uitest::TestApplication();
        g_log = &log;
    }
    void TearDown() override
    {
        SetDialogShownHook(nullptr);
        g_log = nullptr;
    }
    ProcLog log;
};

template <class T>
T* Control(HWND dialog, int id)
{
    return qobject_cast<T*>(WidgetFromHandle(GetDlgItem(dialog, id)));
}

TEST_F(DialogTemplates, ProcedureDialogRunsFromTheTable)
{
    SetDialogShownHook([](HWND dialog) {
        QWidget* window = WidgetFromHandle(dialog);
        EXPECT_EQ(window->windowTitle(), QString::fromUtf8("插入光碟"));
        EXPECT_EQ(GetDlgItemText(dialog, IDC_SERIAL), "A1B2-C3D4");  // set in WM_INITDIALOG
        EXPECT_FALSE(WidgetFromHandle(GetDlgItem(dialog, IDC_SERIAL))->isEnabled());
        EXPECT_TRUE(WidgetFromHandle(GetDlgItem(dialog, IDC_HIDDEN))->isHidden());
        EXPECT_EQ(WidgetFromHandle(GetDlgItem(dialog, IDC_ANGLE))->objectName(), "angle");
        EXPECT_NE(GetDlgItem(dialog, IDC_UNKNOWN), nullptr);  // a blank child, still found by id
        EXPECT_EQ(GetDlgItem(dialog, 4242), nullptr);

        // Positions scale with dialog units: twice as far in units, twice as far in pixels.
        const QRect name = WidgetFromHandle(GetDlgItem(dialog, IDC_NAME))->geometry();
        const QRect keep = WidgetFromHandle(GetDlgItem(dialog, IDC_KEEP))->geometry();
        EXPECT_NEAR(static_cast<double>(name.x()) / keep.x(), 50.0 / 7, 0.5);
        EXPECT_GT(name.width(), name.height());

        Control<QCheckBox>(dialog, IDC_KEEP)->click();
        EXPECT_TRUE(Control<QCheckBox>(dialog, IDC_KEEP)->isChecked());
        Control<QCheckBox>(dialog, IDC_MANUAL)->click();  // the procedure would check it itself
        EXPECT_FALSE(Control<QCheckBox>(dialog, IDC_MANUAL)->isChecked());

        Control<QRadioButton>(dialog, IDC_FIRST_A)->click();
        Control<QRadioButton>(dialog, IDC_SECOND_A)->click();
        Control<QRadioButton>(dialog, IDC_FIRST_B)->click();
        EXPECT_FALSE(Control<QRadioButton>(dialog, IDC_FIRST_A)->isChecked());  // same group
        EXPECT_TRUE(Control<QRadioButton>(dialog, IDC_SECOND_A)->isChecked());  // its own group

        g_log->commands.clear();
        Control<QLineEdit>(dialog, IDC_NAME)->setText("假期");
        Control<QPushButton>(dialog, IDOK)->click();
    });
    EXPECT_EQ(DialogBoxParam(Module(), 217, nullptr, &TestProc, 77), IDOK);
    EXPECT_EQ(log.initParam, 77);
    EXPECT_EQ(log.nameAtOk, "假期");
    EXPECT_EQ(log.commands,
              (std::vector<std::pair<int, WORD>>{{IDC_NAME, EN_CHANGE}, {IDOK, BN_CLICKED}}));
}

TEST_F(DialogTemplates, EscapeAsksTheProcedureAndInitMayEndAtOnce)
{
    SetDialogShownHook([](HWND dialog) {
        QTimer::singleShot(0, [dialog] { qobject_cast<QDialog*>(WidgetFromHandle(dialog))->reject(); });
    });
    EXPECT_EQ(DialogBoxParam(Module(), 217, nullptr, &TestProc, 0), IDCANCEL);
    ASSERT_FALSE(log.commands.empty());
    EXPECT_EQ(log.commands.back(), (std::pair<int, WORD>{IDCANCEL, BN_CLICKED}));

    log.endInInit = true;
    bool shown = false;
    SetDialogShownHook([&](HWND) { shown = true; });
    EXPECT_EQ(DialogBoxParam(Module(), 217, nullptr, &TestProc, 0), 42);
    EXPECT_FALSE(shown);

    EXPECT_EQ(DialogBoxParam(Module(), 999, nullptr, &TestProc, 0), -1);
}

TEST_F(DialogTemplates, GuiFontRule)
{
    const DialogFont ui{"Noto Sans CJK TC", 9};
    struct Case {
        const char* what;
        DWORD style;
        DialogFont font;
        bool doubleByte;
        DialogFont expected;
    } cases[] = {
        {"no font, single-byte", 0, {}, false, ui},
        {"no font, double-byte", 0, {}, true, ui},
        {"shell face kept on single-byte", DS_SETFONT, {"MS Shell Dlg", 8}, false, {"MS Shell Dlg", 8}},
        {"shell face 8 on double-byte", DS_SETFONT, {"MS Shell Dlg", 8}, true, ui},
        {"shell face 10 on double-byte", DS_SETFONT, {"ms shell dlg", 10}, true, {"Noto Sans CJK TC", 10}},
        {"other face kept", DS_SETFONT, {"Tahoma", 8}, true, {"Tahoma", 8}},
    };
    for (const Case& c : cases) {
        DialogTemplate t;
        t.style = c.style;
        t.font = c.font;
        PutGuiFont(t, c.doubleByte, ui);
        EXPECT_EQ(t.font, c.expected) << c.what;
        EXPECT_TRUE(t.style & DS_SETFONT) << c.what;
    }
    DialogTemplate longFace;
    PutGuiFont(longFace, true, {std::string(40, 'F'), 9});
    EXPECT_EQ(longFace.font.face.size(), 31u);

    std::optional<DialogTemplate> noFont = FindDialogTemplate(Module(), 218);
    ASSERT_TRUE(noFont.has_value());
    EXPECT_FALSE(noFont->style & DS_SETFONT);
    EXPECT_EQ(noFont->items.size(), 2u);
    EXPECT_FALSE(FindDialogTemplate(Module(), 999).has_value());
}

class TemplateDialog : public DialogBase {
public:
    TemplateDialog() { EXPECT_TRUE(LoadTemplate(Module(), 217)); }
    void OnControlNotify(int id, WORD code) override { notes.emplace_back(id, code); }
    std::vector<std::pair<int, WORD>> notes;
    int oks = 0;
    void OnOK() override
    {
        ++oks;
        DialogBase::OnOK();
    }
};

TEST_F(DialogTemplates, DialogClassesBuildFromTemplates)
{
    TemplateDialog dialog;
    dialog.ConnectButtons();
    qobject_cast<QLineEdit*>(dialog.Item(IDC_NAME))->setText("x");
    qobject_cast<QPushButton*>(dialog.Item(IDOK))->click();
    EXPECT_EQ(dialog.oks, 1);  // once, not once per connection
    EXPECT_EQ(dialog.notes, (std::vector<std::pair<int, WORD>>{{IDC_NAME, EN_CHANGE}}));
    EXPECT_EQ(dialog.result(), IDOK);
}

}  // namespace

namespace {

TEST_F(DialogTemplates, ControlsKeepTheirStyleAndCanBeReplacedInPlace)
{
    QDialog dialog;
    BuildDialogControls(&dialog, *FindDialogTemplate(Module(), 217));
    EXPECT_EQ(GetWindowStyle(GetDlgItem(WindowHandle(&dialog), IDC_SERIAL)), kShown | ES_READONLY | WS_DISABLED);
    EXPECT_EQ(GetWindowStyle(GetDlgItem(WindowHandle(&dialog), IDC_HIDDEN)), DWORD{0x40000000});

    // A control of the program's own takes the place of the template's, as subclassing does.
    QWidget* old = GetDlgItem(&dialog, IDC_SERIAL);
    const QRect place = old->geometry();
    auto* own = new QLineEdit;
    ASSERT_TRUE(ReplaceDlgItem(&dialog, IDC_SERIAL, own));
    EXPECT_EQ(GetDlgItem(&dialog, IDC_SERIAL), own);
    EXPECT_EQ(own->parentWidget(), &dialog);
    EXPECT_EQ(own->geometry(), place);
    EXPECT_FALSE(own->isEnabled());
    EXPECT_EQ(GetWindowStyle(WindowHandle(own)), kShown | ES_READONLY | WS_DISABLED);
    EXPECT_EQ(dialog.findChildren<QLineEdit*>().size(), 2) << "the old control is gone";

    auto* label = new QLabel;
    ASSERT_TRUE(ReplaceDlgItem(&dialog, IDC_HIDDEN, label));
    EXPECT_EQ(label->text(), "看不見");
    EXPECT_TRUE(label->isHidden());

    QLabel spare;
    EXPECT_FALSE(ReplaceDlgItem(&dialog, 4242, &spare));
    EXPECT_FALSE(ReplaceDlgItem(&dialog, IDC_SERIAL, own));
    EXPECT_EQ(spare.parentWidget(), nullptr);
}

}  // namespace

namespace {

// Labels whose "&" marks a key, one that says to show its text as it is, one that shows "&&",
// each before the control it names.
const DialogItemResource kLabelItems[] = {
    {"Static", "名稱(&N):", 2001, 7, 7, 40, 8, kShown},
    {"Edit", "", 2002, 50, 5, 100, 14, kShown},
    {"Static", "A&&B", 2003, 7, 25, 40, 8, kShown},
    {"Edit", "", 2004, 50, 23, 100, 14, kShown},
    {"Static", "R&D", 2005, 7, 43, 40, 8, kShown | 0x80}, // SS_NOPREFIX
    {"Edit", "", 2006, 50, 41, 100, 14, kShown},
    {"Static", "樣式(&S):", 2007, 7, 61, 40, 8, kShown},
    {"Button", "框", -1, 50, 57, 100, 30, kShown | BS_GROUPBOX},
    {"ComboBox", "", 2008, 55, 67, 90, 80, kShown | CBS_DROPDOWNLIST},
};
const DialogResource kLabels = {
    "標籤", 0, 0, 160, 90, DS_SETFONT, "MS Shell Dlg", 8, kLabelItems, std::size(kLabelItems)};

TEST_F(DialogTemplates, ALabelsKeyLetterTakesTheUserToTheControlAfterIt)
{
    RegisterDialog(Module(), 219, kLabels);
    QDialog dialog;
    BuildDialogControls(&dialog, *FindDialogTemplate(Module(), 219));
    const auto label = [&](int id) { return qobject_cast<QLabel*>(GetDlgItem(&dialog, id)); };
    EXPECT_EQ(label(2001)->buddy(), GetDlgItem(&dialog, 2002));
    QLabel plain("名稱(N):");
    plain.setFont(label(2001)->font());
    plain.setWordWrap(label(2001)->wordWrap());
    EXPECT_EQ(label(2001)->sizeHint().width(), plain.sizeHint().width()) << "the & is not shown";
    EXPECT_EQ(label(2003)->buddy(), nullptr);
    EXPECT_EQ(label(2005)->buddy(), nullptr);
    EXPECT_EQ(label(2007)->buddy(), GetDlgItem(&dialog, 2008)) << "past the group box";
    EXPECT_EQ(GetDlgItemText(&dialog, 2001), "名稱(&N):");
}

} // namespace

#include "viewer/ZoomToDlg.h"

#include "core/ProgramHelp.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"

#include <QComboBox>
#include <QContextMenuEvent>
#include <QLineEdit>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>

namespace {

constexpr int kZoomLevels[] = {1,   2,   3,   5,    7,    10,   15,   20,   30,   50,   70,  100,
                               150, 200, 300, 500, 700, 1000, 2000, 3000, 5000, 7000, 10000};
constexpr int kLevelCount = static_cast<int>(std::size(kZoomLevels));
// The longest zoom text: "10000".
constexpr int kZoomTextLimit = 5;

enum : int { IDC_ZOOM_HELP = IDHELP };

struct ModeButton {
    int id;
    int mode;
};
constexpr ModeButton kModeButtons[] = {
    {IDC_ZOOM_FIT_IMAGE, kZoomToFitImage},
    {IDC_ZOOM_FIT_WIDTH, kZoomToFitWidth},
    {IDC_ZOOM_FIT_HEIGHT, kZoomToFitHeight},
    {IDC_ZOOM_SPECIFY, kZoomToPercent},
};

constexpr ControlHelpTopic kZoomToHelpTopics[] = {
    {IDC_ZOOM_FIT_IMAGE, 11301}, {IDC_ZOOM_FIT_WIDTH, 11302}, {IDC_ZOOM_FIT_HEIGHT, 11303},
    {IDC_ZOOM_SPECIFY, 11304},   {IDC_ZOOM_LOCK, 11305},
};
constexpr int kZoomToHelpTopic = 11300;

const StringResource kStrings[] = {
    {IDS_ZOOM_OUT_OF_RANGE, "請輸入有效的縮放比例 (%d%% 到 %d%%)。"},
    {621, "頁面 %d"},
};

const DialogItemResource kZoomToItems[] = {
    {"Button", "縮放比例", -1, 7, 7, 184, 78, DWORD{WS_VISIBLE} | BS_GROUPBOX},
    {"Button", "適應圖像(&I)", IDC_ZOOM_FIT_IMAGE, 14, 20, 120, 10,
     DWORD{WS_VISIBLE} | WS_TABSTOP | WS_GROUP | BS_AUTORADIOBUTTON},
    {"Button", "適應寬度(&W)", IDC_ZOOM_FIT_WIDTH, 14, 33, 120, 10, DWORD{WS_VISIBLE} | BS_AUTORADIOBUTTON},
    {"Button", "適應高度(&F)", IDC_ZOOM_FIT_HEIGHT, 14, 46, 120, 10, DWORD{WS_VISIBLE} | BS_AUTORADIOBUTTON},
    {"Button", "指定(&S):", IDC_ZOOM_SPECIFY, 14, 61, 50, 10, DWORD{WS_VISIBLE} | BS_AUTORADIOBUTTON},
    {"ComboBox", "", IDC_ZOOM_LEVEL, 68, 59, 50, 12, DWORD{WS_VISIBLE} | WS_TABSTOP | WS_GROUP | CBS_DROPDOWN},
    {"Static", "%", -1, 122, 61, 10, 8, WS_VISIBLE},
    {"Static", "", -1, 7, 91, 184, 1, DWORD{WS_VISIBLE} | 0x10},
    {"Button", "鎖定此縮放比例(&L)", IDC_ZOOM_LOCK, 7, 97, 184, 10,
     DWORD{WS_VISIBLE} | WS_TABSTOP | WS_GROUP | BS_AUTOCHECKBOX},
    {"Button", "確定", IDOK, 31, 114, 50, 14, DWORD{WS_VISIBLE} | WS_TABSTOP | WS_GROUP | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 86, 114, 50, 14, DWORD{WS_VISIBLE} | WS_TABSTOP | BS_PUSHBUTTON},
    {"Button", "說明(&H)", IDC_ZOOM_HELP, 141, 114, 50, 14, DWORD{WS_VISIBLE} | WS_TABSTOP | BS_PUSHBUTTON},
};
const DialogResource kZoomToDialog = {
    "設定縮放比例", 0, 0, 198, 135, DS_SETFONT, "MS Shell Dlg", 8, kZoomToItems, std::size(kZoomToItems)};

} // namespace

// ---- Zoom levels ------------------------------------------------------------------------------

int GetZoomLevelCount()
{
    return kLevelCount;
}

int GetZoomLevel(int index)
{
    return index >= 0 && index < kLevelCount ? kZoomLevels[index] : 0;
}

int GetMaxZoomPercent()
{
    return kZoomLevels[kLevelCount - 1];
}

int GetNextZoomLevel(double factor, int up)
{
    const double percent = std::floor(factor * 100 + 0.5);
    if (up) {
        for (int i = 0; i < kLevelCount; ++i)
            if (kZoomLevels[i] > percent)
                return kZoomLevels[i];
        return kZoomLevels[kLevelCount - 1];
    }
    for (int i = kLevelCount - 1; i >= 1; --i)
        if (kZoomLevels[i] < percent)
            return kZoomLevels[i];
    return kZoomLevels[0];
}

// ---- The dialog -------------------------------------------------------------------------------

HINSTANCE ViewerResourceModule()
{
    // The viewer's resources belong to the program's module.
    static HINSTANCE module = [] {
        HINSTANCE instance = RegisterStringTable("Lumvex7", kStrings);
        RegisterDialog(instance, IDD_ZOOM_TO, kZoomToDialog);
        return instance;
    }();
    return module;
}
[[maybe_unused]] const bool kTemplatesListed = ListDialogTemplates([] { ViewerResourceModule(); });

CZoomToDlg::CZoomToDlg(QWidget* parent) : DialogBase(parent)
{
    if (std::optional<DialogTemplate> dialogTemplate = FindDialogTemplate(ViewerResourceModule(), IDD_ZOOM_TO)) {
        PutGuiFont(*dialogTemplate, DoubleByteSystem(), UserInterfaceFont());
        BuildDialogControls(this, *dialogTemplate);
    }
    if (auto* combo = qobject_cast<QComboBox*>(Item(IDC_ZOOM_LEVEL))) {
        combo->installEventFilter(this);
        if (combo->lineEdit()) {
            combo->lineEdit()->setMaxLength(kZoomTextLimit);
            combo->lineEdit()->installEventFilter(this);
        }
    }
    ControlHelp(this, kZoomToHelpTopics);
}

void CZoomToDlg::SetZoomFactor(double factor)
{
    char text[64];
    std::snprintf(text, sizeof text, "%.0f", factor * 100);
    zoomText = text;
}

double CZoomToDlg::GetZoomFactor() const
{
    return std::atof(zoomText.c_str()) * 0.01;
}

void CZoomToDlg::DoDataExchange(bool save)
{
    auto* combo = qobject_cast<QComboBox*>(Item(IDC_ZOOM_LEVEL));
    if (save) {
        zoomText = GetDlgItemText(this, IDC_ZOOM_LEVEL).substr(0, kZoomTextLimit);
        lock = IsDlgButtonChecked(this, IDC_ZOOM_LOCK) == BST_CHECKED ? 1 : 0;
        return;
    }
    if (combo && combo->lineEdit())
        combo->lineEdit()->setText(QString::fromStdString(zoomText.substr(0, kZoomTextLimit)));
    CheckDlgButton(this, IDC_ZOOM_LOCK, lock ? BST_CHECKED : BST_UNCHECKED);
}

BOOL CZoomToDlg::OnInitDialog()
{
    ConnectButtons();
    for (const ModeButton& button : kModeButtons)
        if (button.mode != kZoomToPercent)
            CheckDlgButton(this, button.id, button.mode == mode ? BST_CHECKED : BST_UNCHECKED);
    auto* combo = qobject_cast<QComboBox*>(Item(IDC_ZOOM_LEVEL));
    const bool specify = mode == kZoomToPercent;
    if (specify) {
        CheckDlgButton(this, IDC_ZOOM_SPECIFY, BST_CHECKED);
        if (combo)
            for (int i = 0; i < kLevelCount; ++i)
                combo->addItem(QString::number(kZoomLevels[i]));
    }
    DoDataExchange(false);
    if (specify && combo) {
        combo->setFocus(Qt::OtherFocusReason);
        return FALSE;
    }
    return TRUE;
}

void CZoomToDlg::OnComboFocus()
{
    for (const ModeButton& button : kModeButtons)
        CheckDlgButton(this, button.id, button.id == IDC_ZOOM_SPECIFY ? BST_CHECKED : BST_UNCHECKED);
}

bool CZoomToDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::FocusIn)
        OnComboFocus();
    return DialogBase::eventFilter(watched, event);
}

bool CZoomToDlg::OnCommand(UINT id)
{
    if (id == IDC_ZOOM_SPECIFY) {
        if (QWidget* combo = Item(IDC_ZOOM_LEVEL))
            combo->setFocus(Qt::OtherFocusReason);
        return true;
    }
    if (id == IDC_ZOOM_HELP) {
        OpenProgramHelp(kZoomToHelpTopic);
        return true;
    }
    return DialogBase::OnCommand(id);
}

// A right click on a control asks what the control is for: its pop-up topic, as F1 gives.
// The dialog's own face has no topic of its own here.
void CZoomToDlg::contextMenuEvent(QContextMenuEvent* event)
{
    const QWidget* control = childAt(event->pos());
    if (const int topic = control ? FindControlHelpTopic(control, kZoomToHelpTopics) : 0)
        OpenProgramHelp(topic);
    event->accept();
}

void CZoomToDlg::OnOK()
{
    DoDataExchange(true);
    const double value = std::atof(zoomText.c_str());
    const int largest = GetMaxZoomPercent();
    if (!(value >= 1 && value <= largest)) {
        char text[256];
        std::snprintf(text, sizeof text, FindResourceString(ViewerResourceModule(), IDS_ZOOM_OUT_OF_RANGE), 1,
                      largest);
        MessageBox(WindowHandle(this), text, windowTitle().toUtf8().constData(), MB_ICONERROR);
        if (auto* combo = qobject_cast<QComboBox*>(Item(IDC_ZOOM_LEVEL))) {
            combo->setFocus(Qt::OtherFocusReason);
            if (combo->count() > 0)
                combo->setCurrentIndex(value < 1 ? 0 : combo->count() - 1);
        }
        return;
    }
    for (const ModeButton& button : kModeButtons)
        if (IsDlgButtonChecked(this, button.id) == BST_CHECKED)
            mode = button.mode;
    EndDialog(IDOK);
}

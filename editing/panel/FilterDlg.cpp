#include "editing/panel/FilterDlg.h"

#include "core/ProgramHelp.h"
#include "editing/panel/PanelResources.h"
#include "editing/panel/PushButton.h"
#include "editing/view/LayerView.h" // the scroll codes
#include "platform/settings/Registry.h"
#include "platform/shell/Help.h"
#include "platform/ui/Accelerators.h"

#include <QApplication>
#include <QHelpEvent>
#include <QKeyEvent>
#include <QPushButton>
#include <QRegion>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

namespace {

constexpr char kFilterDlgPreviewBarText[] = "預覽列";
constexpr char kFilterDlgDiffText[] = "Diff";

enum : int { kKeyZ = 'Z', kKeyE = 'E', kScrollUnit = 4, kTemplatePoints = 8, kLeastSheetRoom = 60 };

// Dialog units of the template at its 8-point font: 4 x 8 units per 6 x 13 pixels.
QRect Units(int x, int y, int w, int h)
{
    return QRect(x * 6 / 4, y * 13 / 8, w * 6 / 4, h * 13 / 8);
}

// A REG_DWORD value of the key; false when missing or of another form.
bool ReadDword(HKEY key, const char* name, DWORD* value)
{
    DWORD type = 0;
    DWORD data = 0;
    DWORD size = sizeof data;
    if (RegQueryValueEx(key, name, &type, reinterpret_cast<BYTE*>(&data), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof data)
        return false;
    *value = data;
    return true;
}

void WriteDword(HKEY key, const char* name, DWORD value)
{
    RegSetValueEx(key, name, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}

// The sheet's key, made when missing, or null.
HKEY OpenSheetKey(const std::string& path)
{
    HKEY key = nullptr;
    if (RegCreateKeyEx(HKEY_CURRENT_USER, path.c_str(), KEY_QUERY_VALUE | KEY_SET_VALUE, &key) != ERROR_SUCCESS)
        return nullptr;
    return key;
}

} // namespace

CFilterDlg::CFilterDlg(QWidget* parent) : DialogBase(parent)
{
    setObjectName(QStringLiteral("CFilterDlg"));
}

CFilterDlg::~CFilterDlg()
{
    if (QCoreApplication* app = QCoreApplication::instance())
        app->removeEventFilter(this);
}

BOOL CFilterDlg::Create(QWidget* parent)
{
    if (parent)
        setParent(parent, Qt::Widget);
    BuildControls();
    // The panel's keys come before the focused control's, as a dialog's message filter runs
    // before the control's window procedure.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->installEventFilter(this);
    initialHeight_ = height();
    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    scrollBar_->hide();
    connect(scrollBar_, &QScrollBar::actionTriggered, this, [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepAdd: OnVScroll(SB_LINEDOWN, 0); break;
        case QAbstractSlider::SliderSingleStepSub: OnVScroll(SB_LINEUP, 0); break;
        case QAbstractSlider::SliderPageStepAdd: OnVScroll(SB_PAGEDOWN, 0); break;
        case QAbstractSlider::SliderPageStepSub: OnVScroll(SB_PAGEUP, 0); break;
        case QAbstractSlider::SliderMove: OnVScroll(SB_THUMBTRACK, scrollBar_->sliderPosition()); break;
        default: break;
        }
    });
    initialised_ = true;
    return TRUE;
}

void CFilterDlg::AddButton(QAbstractButton* button, int id, int x, int y, int w, int h)
{
    button->setParent(this);
    button->setGeometry(Units(x, y, w, h));
    SetDlgCtrlID(button, id);
    button->installEventFilter(this);
    buttons_[id] = button;
    buttonPlaces_[id] = button->pos();
}

void CFilterDlg::BuildControls()
{
    EditPanelInstance();
    // The panel's controls lie in the units of its template's 8-point font (Units) and show that
    // font, as the template-built pages beside them do; the application's font, which a larger
    // text size grows, would not fit in them.
    QFont font = this->font();
    font.setPointSize(kTemplatePoints);
    setFont(font);
    templateSize_ = Units(0, 0, kWidthUnits, kHeightUnits).size();
    neededSize_ = templateSize_;
    resize(templateSize_);
    sheetArea_ = Units(0, 3, 160, 232);
    templateSheetBottom_ = sheetArea_.bottom() + 1;

    const auto push = [this](int id, const char* text, int x, int y, int w) {
        auto* button = new QPushButton(QString::fromUtf8(text), this);
        AddButton(button, id, x, y, w, 14);
        return button;
    };
    connect(push(IDC_FILTER_APPLY, "套用", 0, 240, 52), &QPushButton::clicked, this, [this] { OnApply(); });
    connect(push(IDC_FILTER_DONE, "完成", 54, 240, 52), &QPushButton::clicked, this, [this] { OnDone(); });
    QPushButton* cancel = push(IDC_FILTER_CANCEL, "取消", 108, 240, 52);
    cancel->setDefault(true);
    connect(cancel, &QPushButton::clicked, this, [this] { OnCancel(); });
    connect(push(IDC_FILTER_UNDO, "復原", 48, 258, 36), &QPushButton::clicked, this, [this] { OnUndo(); });
    connect(push(IDC_FILTER_REDO, "重做", 86, 258, 36), &QPushButton::clicked, this, [this] { OnRedo(); });
    QPushButton* help = push(IDC_FILTER_HELP, "說明", 124, 258, 36);
    help->setIcon(PanelIcon(IDI_FILTER_HELP));
    connect(help, &QPushButton::clicked, this, [this] { OnHelp(); });

    // The preview-bar and "Diff" buttons show their pictures alone; their tool tips and their
    // names (the template's texts, which a reader of the screen says) tell what they do.
    previewBar_ = push(IDC_FILTER_PREVIEW_BAR, "", 16, 258, 30);
    previewBar_->setAccessibleName(QString::fromUtf8(kFilterDlgPreviewBarText));
    previewBar_->setCheckable(true);
    previewBar_->setIcon(PanelIcon(IDI_FILTER_PREVIEW_BAR));
    connect(previewBar_, &QPushButton::clicked, this, [this] { OnPreviewBarClicked(); });

    // The "Diff" button takes the place of the template's frame 26413.
    diff_ = new CPushButton(this);
    diff_->setAccessibleName(QString::fromUtf8(kFilterDlgDiffText));
    diff_->setIcon(PanelIcon(IDI_FILTER_DIFF));
    AddButton(diff_, IDC_FILTER_DIFF, 0, 258, 14, 14);
}

QAbstractButton* CFilterDlg::Button(int id) const
{
    const auto found = buttons_.find(id);
    return found == buttons_.end() ? nullptr : found->second;
}

void CFilterDlg::SetEditMgr(IEditMgr* manager)
{
    manager_ = manager;
    if (diff_)
        diff_->SetEditMgr(manager);
    UpdateUndoRedo();
}

void CFilterDlg::AttachSheet(IFilterBase* sheet)
{
    sheet_ = sheet;
    sheetWindow_ = nullptr;
    if (!sheet || !sheet->CreateSheet(this, &sheetWindow_) || !sheetWindow_)
        return;
    LayOutAroundSheet();
    sheetWindow_->show();
}

void CFilterDlg::DestroySheetWindow()
{
    if (sheetWindow_) {
        sheetWindow_->clearMask();
        sheetWindow_->hide();
        sheetWindow_->setParent(nullptr);
    }
    sheetWindow_ = nullptr;
    sheet_ = nullptr;
    LayOutAroundSheet();
}

void CFilterDlg::LayOutAroundSheet()
{
    ScrollTo(0);
    // A sheet keeps at least the area's size; a larger one (pages wider or taller than the
    // area) pushes the buttons down and the dialog out, never over its own controls.
    QRect sheet = sheetArea_;
    if (sheetWindow_) {
        const QSize wanted = sheetWindow_->sizeHint();
        sheet.setSize(wanted.isValid() ? wanted.expandedTo(sheetArea_.size()) : sheetWindow_->size());
        sheetWindow_->setGeometry(sheet);
    }
    const int below = std::max(0, sheet.bottom() - sheetArea_.bottom());
    below_ = below;
    neededSize_ = QSize(std::max(templateSize_.width(), sheet.right() + 1), templateSize_.height() + below);
    initialHeight_ = neededSize_.height();
    updateGeometry();
    resize(size().expandedTo(neededSize_));
    PlaceButtons();
}

// The rows keep their places below the sheet while the dialog is as high as it needs; a lower
// one keeps them at its foot, and the sheet alone scrolls in the room above them.
void CFilterDlg::PlaceButtons()
{
    const int shift = below_ - std::max(0, initialHeight_ - height());
    for (const auto& [id, place] : buttonPlaces_)
        if (QAbstractButton* button = Button(id))
            button->move(place + QPoint(0, shift));
    sheetRoomBottom_ = templateSheetBottom_ + shift;
    ClipSheet();
}

// The part of the sheet that passes under the button rows is not drawn there, nor clicked.
void CFilterDlg::ClipSheet()
{
    if (!sheetWindow_)
        return;
    const int room = sheetRoomBottom_ - sheetWindow_->y();
    if (room >= sheetWindow_->height())
        sheetWindow_->clearMask();
    else
        sheetWindow_->setMask(QRegion(0, 0, sheetWindow_->width(), std::max(1, room)));
}

int CFilterDlg::LeastHeight() const
{
    // The buttons below, and a few lines of the sheet above them to scroll.
    return templateSize_.height() - templateSheetBottom_ + kLeastSheetRoom;
}

void CFilterDlg::ShowDone(int show)
{
    if (QAbstractButton* b = Button(IDC_FILTER_DONE))
        b->setVisible(show != 0);
}

void CFilterDlg::ShowApply(int show)
{
    if (QAbstractButton* b = Button(IDC_FILTER_APPLY))
        b->setVisible(show != 0);
}

void CFilterDlg::ShowUndoRedo(int show)
{
    for (int id : {IDC_FILTER_UNDO, IDC_FILTER_REDO})
        if (QAbstractButton* b = Button(id))
            b->setVisible(show != 0);
}

void CFilterDlg::ShowPreviewBarCheck(BOOL show)
{
    if (previewBar_)
        previewBar_->setVisible(show != 0);
}

void CFilterDlg::SetCancelAllowed(int allowed)
{
    cancelAllowed_ = allowed;
    if (QAbstractButton* b = Button(IDC_FILTER_CANCEL))
        b->setVisible(allowed != 0);
}

void CFilterDlg::ShowCancel(int show)
{
    if (!cancelAllowed_)
        return;
    if (QAbstractButton* b = Button(IDC_FILTER_CANCEL))
        b->setVisible(show != 0);
}

void CFilterDlg::UpdateUndoRedo()
{
    if (!manager_)
        return;
    if (QAbstractButton* b = Button(IDC_FILTER_UNDO))
        b->setEnabled(manager_->GetUndoCount() > 0);
    if (QAbstractButton* b = Button(IDC_FILTER_REDO))
        b->setEnabled(manager_->GetRedoCount() > 0);
}

void CFilterDlg::EnableApply(BOOL enable)
{
    if (QAbstractButton* b = Button(IDC_FILTER_APPLY))
        b->setEnabled(enable != 0);
}

void CFilterDlg::RefreshTitle()
{
    QWidget* pane = manager_ ? manager_->GetPanelPane() : nullptr;
    if (!pane)
        return;
    char name[260] = {};
    if (sheet_)
        sheet_->GetFilterName(name, 0);
    pane->setWindowTitle(QString::fromStdString(PanelString(IDS_PANEL_TITLE) + " : " + name));
}

void CFilterDlg::SetPreviewBarCheck(BOOL checked, BOOL notify)
{
    if (!previewBar_)
        return;
    previewBar_->setChecked(checked != 0);
    if (notify)
        OnPreviewBarClicked();
}

BOOL CFilterDlg::IsPreviewBarChecked() const
{
    return previewBar_ && previewBar_->isChecked() ? TRUE : FALSE;
}

// ---- The preview bar's state per sheet ---------------------------------------------------------

std::string CFilterDlg::SheetKeyPath() const
{
    std::string name;
    if (sheet_)
        sheet_->GetSheetName(&name);
    return PanelString(IDS_PANEL_SETTINGS_KEY) + name;
}

int CFilterDlg::StoredZoomLevel()
{
    DWORD level = 0;
    HKEY key = OpenSheetKey(SheetKeyPath());
    const bool stored = key && ReadDword(key, kPreviewBarZoomValue, &level);
    if (key)
        RegCloseKey(key);
    return stored ? static_cast<int>(level) : sheet_->GetDefaultPreviewZoom();
}

void CFilterDlg::OnPreviewBarClicked()
{
    if (!manager_)
        return;
    if (IsPreviewBarChecked()) {
        manager_->OnPreviewBarToggle(TRUE);
        if (sheet_)
            manager_->QueryPanel(StoredZoomLevel());
    } else {
        manager_->OnPreviewBarToggle(FALSE);
    }
    SavePreviewBarState();
}

void CFilterDlg::SavePreviewBarState()
{
    if (!saveEnabled_ || !sheet_ || !manager_)
        return;
    const BOOL checked = IsPreviewBarChecked();
    const int level = checked ? manager_->GetPreviewLimit() : 0;
    HKEY key = OpenSheetKey(SheetKeyPath());
    if (!key)
        return;
    WriteDword(key, kPreviewBarStateValue, checked ? 1 : 0);
    if (checked)
        WriteDword(key, kPreviewBarZoomValue, static_cast<DWORD>(level));
    RegCloseKey(key);
}

int CFilterDlg::RestorePreviewBarState()
{
    if (!sheet_)
        return 0;
    // A store that cannot even make the key shows the bar at level 0.
    DWORD state = 1;
    DWORD level = 0;
    if (HKEY key = OpenSheetKey(SheetKeyPath())) {
        if (!ReadDword(key, kPreviewBarStateValue, &state))
            state = static_cast<DWORD>(sheet_->GetDefaultPreviewBarState());
        if (state && !ReadDword(key, kPreviewBarZoomValue, &level))
            level = static_cast<DWORD>(sheet_->GetDefaultPreviewZoom());
        RegCloseKey(key);
    }
    saveEnabled_ = 0;
    SetPreviewBarCheck(state ? TRUE : FALSE, TRUE);
    saveEnabled_ = 1;
    if (state && manager_)
        manager_->QueryPanel(static_cast<int>(level));
    return static_cast<int>(state);
}

// ---- Buttons -----------------------------------------------------------------------------------

void CFilterDlg::OnApply()
{
    if (!manager_)
        return;
    manager_->ApplyFilter(TRUE);
    UpdateUndoRedo();
}

void CFilterDlg::OnDone()
{
    SavePreviewBarState();
    saveEnabled_ = 1;
    if (manager_)
        manager_->DeferredApply(FALSE);
}

void CFilterDlg::OnCancel()
{
    SavePreviewBarState();
    notCancelling_ = 0;
    if (manager_)
        manager_->CloseCurrentFilter();
    notCancelling_ = 1;
}

void CFilterDlg::OnUndo()
{
    if (!manager_)
        return;
    manager_->Undo();
    if (hostKind_ != 1)
        manager_->RequestPreview(TRUE);
    UpdateUndoRedo();
}

void CFilterDlg::OnRedo()
{
    if (!manager_)
        return;
    manager_->Redo();
    if (hostKind_ != 1)
        manager_->RequestPreview(TRUE);
    UpdateUndoRedo();
}

void CFilterDlg::OnHelp()
{
    const int topic = sheet_ ? sheet_->GetHelpId() : 0;
    if (manager_)
        shell::OpenHelpPage(HelpFolderOf(manager_->GetHelpFilePath()), topic);
}

// ---- Tooltips ----------------------------------------------------------------------------------

bool CFilterDlg::NeedToolTipText(int controlId, std::string* text)
{
    QAbstractButton* control = Button(controlId);
    if (!control)
        return false;
    const bool enabled = control->isEnabled();
    std::string fresh;
    bool shown = true;
    switch (controlId) {
    case IDC_FILTER_DIFF: fresh = PanelString(IDS_DIFF_TIP); break;
    case IDC_FILTER_HELP: fresh = PanelString(IDS_HELP_TIP); break;
    case IDC_FILTER_PREVIEW_BAR:
        fresh = PanelString(IsPreviewBarChecked() ? IDS_HIDE_PREVIEW_BAR_TIP : IDS_SHOW_PREVIEW_BAR_TIP);
        break;
    case IDC_FILTER_DONE: shown = enabled; fresh = PanelString(IDS_DONE_TIP); break;
    case IDC_FILTER_CANCEL: shown = enabled; fresh = PanelString(IDS_CANCEL_TIP); break;
    case IDC_FILTER_APPLY: shown = enabled; fresh = PanelString(IDS_APPLY_TIP); break;
    case IDC_FILTER_UNDO:
    case IDC_FILTER_REDO:
        shown = enabled && manager_;
        if (shown) {
            const bool undo = controlId == IDC_FILTER_UNDO;
            fresh = PanelString(undo ? IDS_UNDO_TIP : IDS_REDO_TIP) +
                    (undo ? manager_->GetUndoDescription() : manager_->GetRedoDescription());
            // A text that does not fit the tooltip's buffer leaves the one it held.
            shown = QString::fromStdString(fresh).size() < kToolTipSize;
        }
        break;
    default: return false;
    }
    if (shown)
        *text = fresh;
    return !text->empty();
}

bool CFilterDlg::ShowToolTip(QWidget* control, QEvent* event)
{
    std::string& text = toolTips_[GetDlgCtrlID(control)];
    if (!NeedToolTipText(GetDlgCtrlID(control), &text)) {
        QToolTip::hideText();
        return true;
    }
    QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), QString::fromStdString(text), control);
    return true;
}

// ---- Keys and messages -------------------------------------------------------------------------

bool CFilterDlg::ZOrEKey(QKeyEvent& key)
{
    if (!manager_ || (key.modifiers() & (Qt::ControlModifier | Qt::ShiftModifier)))
        return false;
    const WORD code = VirtualKeyOf(key);
    if (code != kKeyZ && code != kKeyE)
        return false;
    const bool down = key.type() == QEvent::KeyPress;
    // A held key repeats its press alone; the repeated releases between are no release.
    if (!down && key.isAutoRepeat())
        return true;
    if (code == kKeyZ) {
        manager_->ShowEditPage(down ? FALSE : TRUE);
        return true;
    }
    manager_->SetShowWarning(down ? TRUE : FALSE);
    manager_->RequestPreview(TRUE);
    return true;
}

bool CFilterDlg::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    auto* widget = qobject_cast<QWidget*>(watched);
    if (type == QEvent::ToolTip && widget && widget->parentWidget() == this && GetDlgCtrlID(widget))
        return ShowToolTip(widget, event);
    if (type != QEvent::KeyPress && type != QEvent::KeyRelease)
        return false;
    if (!widget || (widget != this && !isAncestorOf(widget)))
        return false;
    auto& key = static_cast<QKeyEvent&>(*event);
    if (!ZOrEKey(key))
        return false;
    key.accept();
    return true;
}

LRESULT CFilterDlg::WindowProc(Message& message)
{
    if (message.message == WM_TIMER && manager_)
        manager_->OnTimer(static_cast<int>(message.wParam));
    if (message.message == kApplyMessage) {
        if (isVisible() && manager_)
            manager_->ApplyFilter(static_cast<BOOL>(message.lParam));
        return 0;
    }
    return DialogBase::WindowProc(message);
}

// ---- Scrolling ---------------------------------------------------------------------------------

void CFilterDlg::resizeEvent(QResizeEvent* event)
{
    DialogBase::resizeEvent(event);
    if (!initialised_)
        return;
    ScrollTo(0);
    PlaceButtons();
    scrollMax_ = std::max(0, (initialHeight_ - height()) / kScrollUnit);
    const int bar = scrollBar_->sizeHint().width();
    scrollBar_->setGeometry(width() - bar, 0, bar, sheetRoomBottom_);
    scrollBar_->setRange(0, scrollMax_);
    scrollBar_->setPageStep(std::max(scrollMax_, 1));
    scrollBar_->setVisible(scrollMax_ > 0);
}

void CFilterDlg::OnVScroll(int code, int thumb)
{
    int delta = 0;
    switch (code) {
    case SB_LINEUP: delta = -1; break;
    case SB_LINEDOWN: delta = 1; break;
    case SB_PAGEUP: delta = -std::max(scrollMax_, 1); break;
    case SB_PAGEDOWN: delta = std::max(scrollMax_, 1); break;
    case SB_THUMBTRACK: delta = thumb - scroll_; break;
    case SB_TOP: delta = -scroll_; break;
    case SB_BOTTOM: delta = scrollMax_ - scroll_; break;
    default: break;
    }
    ScrollTo(std::clamp(scroll_ + delta, 0, scrollMax_));
}

void CFilterDlg::ScrollTo(int position)
{
    const int delta = position - scroll_;
    if (delta == 0)
        return;
    scroll_ = position;
    // The buttons stay where the user can reach them; the sheet moves under their band.
    if (sheetWindow_)
        sheetWindow_->move(sheetWindow_->x(), sheetWindow_->y() - delta * kScrollUnit);
    sheetArea_.translate(0, -delta * kScrollUnit);
    ClipSheet();
    QSignalBlocker quiet(scrollBar_);
    scrollBar_->setValue(position);
}

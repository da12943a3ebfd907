#include "editing/panel/SelectionDlg.h"

#include "editing/panel/PanelResources.h"
#include "editing/widgets/LinkButtons.h"
#include "platform/modules/Module.h"
#include "platform/settings/Registry.h"
#include "platform/shell/Shell.h"

#include <QMouseEvent>
#include <QPainter>
#include <QStyle>

#include <algorithm>
#include <cstring>
#include <filesystem>

namespace {

struct LinkRow {
    int id;
    int y; // dialog units
    const char* category;
    UINT icon;
    UINT caption;
    UINT description; // 0: blank
};

// In id order: the nine categories, the editor's help link, then Undo and Redo.
const LinkRow kRows[CSelectionDlg::kLinkCount] = {
    {26438, 23, "EXPOSURE", IDI_EXPOSURE, 26620, 26610},
    {26439, 41, "COLOR", IDI_COLOR, 26625, 26615},
    {26440, 59, "REDEYE", IDI_REDEYE, 26621, 26611},
    {26441, 77, "SHARPNESS", IDI_SHARPNESS, 26626, 26616},
    {26442, 95, "NOISE", IDI_NOISE, 26622, 26612},
    {26443, 113, "RESIZE", IDI_RESIZE, 26627, 26617},
    {26444, 131, "CROP", IDI_CROP, 26623, 26613},
    {26445, 149, "ROTATE", IDI_ROTATE, 26628, 26618},
    {26446, 167, "EFFECTS", IDI_EFFECTS, 26624, 26614},
    {IDC_SELECT_HELP_LINK, 185, nullptr, IDI_EDITOR_HELP, IDS_EDITOR_HELP_LINK, IDS_EDITOR_HELP_DESCRIPTION},
    {IDC_SELECT_UNDO, 207, nullptr, IDI_UNDO, IDS_UNDO_LABEL, 0},
    {IDC_SELECT_REDO, 225, nullptr, IDI_REDO, IDS_REDO_LABEL, 0},
};
constexpr int kHelpIndex = 9;
constexpr int kUndoIndex = 10;
constexpr int kRedoIndex = 11;

int UnitsX(int x)
{
    return x * 6 / 4;
}

int UnitsY(int y)
{
    return y * 13 / 8;
}

// Each channel halfway between the system colour's and 220.
QColor Softened(const QColor& colour)
{
    return QColor((colour.red() + 220) / 2, (colour.green() + 220) / 2, (colour.blue() + 220) / 2);
}

} // namespace

CSelectionDlg::CSelectionDlg(QWidget* parent) : DialogBase(parent)
{
    setObjectName(QStringLiteral("CSelectionDlg"));
    panelColour_ = Softened(palette().color(QPalette::Button));
    lineColour_ = Softened(palette().color(QPalette::Highlight));
}

BOOL CSelectionDlg::Create(QWidget* parent)
{
    if (parent)
        setParent(parent, Qt::Widget);
    EditPanelInstance();
    resize(UnitsX(kWidthUnits), UnitsY(kHeightUnits));
    contentExtent_ = height();
    scroll_ = 0;
    setMouseTracking(true);
    scrollBar_ = new QScrollBar(Qt::Vertical, this);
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
    BuildLinks();
    Layout(width(), height());
    return TRUE;
}

void CSelectionDlg::BuildLinks()
{
    for (int i = 0; i < kLinkCount; ++i) {
        auto* link = new CHyperlinkBtn(this);
        SetDlgCtrlID(link, kRows[i].id);
        link->Setup(EditPanelInstance(), kRows[i].icon, kRows[i].caption, 16, FALSE, FALSE);
        link->setGeometry(0, UnitsY(kRows[i].y), UnitsX(kWidthUnits), UnitsY(17));
        const int id = kRows[i].id;
        connect(link, &QPushButton::clicked, this, [this, id] { OnLink(id); });
        links_[i] = link;
    }
    undoLabel_ = PanelString(IDS_UNDO_LABEL);
    redoLabel_ = PanelString(IDS_REDO_LABEL);
}

const char* CSelectionDlg::CategoryOf(int id)
{
    for (const LinkRow& row : kRows)
        if (row.id == id)
            return row.category;
    return nullptr;
}

CHyperlinkBtn* CSelectionDlg::Link(int id) const
{
    for (int i = 0; i < kLinkCount; ++i)
        if (kRows[i].id == id)
            return links_[i];
    return nullptr;
}

void CSelectionDlg::SetEditMgr(IEditMgr* manager)
{
    manager_ = manager;
    UpdateUndoRedo();
}

bool CSelectionDlg::CategoryAvailable(int index) const
{
    return manager_ && manager_->CategorySupportsPixelFormat(kRows[index].category, pixelFormat_);
}

void CSelectionDlg::UpdateButtons()
{
    if (manager_) {
        someDisabled_ = false;
        for (int i = 0; i < kCategoryCount; ++i) {
            const bool available = CategoryAvailable(i);
            links_[i]->setEnabled(available);
            someDisabled_ = someDisabled_ || !available;
        }
    }
    UpdateUndoRedo();
}

void CSelectionDlg::UpdateUndoRedo()
{
    if (!manager_ || !links_[kUndoIndex])
        return;
    const auto refresh = [](CHyperlinkBtn* link, int count, const std::string& label, const std::string& step) {
        if (count != 0) {
            link->setEnabled(true);
            link->SetText(step.empty() ? label : label + ": " + step);
        } else if (link->isEnabled()) {
            link->setEnabled(false);
            link->SetText(label);
        }
    };
    refresh(links_[kUndoIndex], manager_->GetUndoCount(), undoLabel_, manager_->GetUndoDescription());
    refresh(links_[kRedoIndex], manager_->GetRedoCount(), redoLabel_, manager_->GetRedoDescription());
}

void CSelectionDlg::SetTitle()
{
    QWidget* pane = manager_ ? manager_->GetPanelPane() : nullptr;
    if (pane)
        pane->setWindowTitle(QString::fromStdString(PanelString(IDS_PANEL_TITLE) + " : " + PanelString(IDS_MAIN_MENU)));
}

void CSelectionDlg::SetDescription(const std::string& text)
{
    description_ = text;
    const QFont font = links_[kRedoIndex] ? links_[kRedoIndex]->font() : this->font();
    const QRect bounds = QFontMetrics(font).boundingRect(descriptionArea_, Qt::TextWordWrap,
                                                          QString::fromStdString(text));
    const int height = std::max(bounds.height(), lastDescriptionHeight_);
    lastDescriptionHeight_ = bounds.height();
    repaint(QRect(descriptionArea_.left(), descriptionArea_.top(), descriptionArea_.width(), height));
}

std::string CSelectionDlg::LinkDescription(int index) const
{
    return kRows[index].description ? PanelString(kRows[index].description) : " ";
}

// ---- Commands and pointer ----------------------------------------------------------------------

void CSelectionDlg::OnLink(int id)
{
    if (const char* category = CategoryOf(id)) {
        if (manager_)
            manager_->OpenFilter(category, -1);
        return;
    }
    if (id == IDC_SELECT_HELP_LINK) {
        const std::string file = modules::ProgramFolder() + "/" + kEditorHelpFile;
        std::error_code error;
        if (std::filesystem::is_regular_file(file, error))
            shell::ShellOpen(file);
        return;
    }
    if (!manager_ || (id != IDC_SELECT_UNDO && id != IDC_SELECT_REDO))
        return;
    if (id == IDC_SELECT_UNDO)
        manager_->Undo();
    else
        manager_->Redo();
    UpdateButtons();
}

void CSelectionDlg::OnLinkHot(HWND handle)
{
    for (int i = 0; i < kLinkCount; ++i)
        if (links_[i] && WindowHandle(links_[i]) == handle && links_[i]->isEnabled())
            SetDescription(LinkDescription(i));
}

void CSelectionDlg::OnSurfaceMouseMove(QPoint at)
{
    for (int i = 0; i < kCategoryCount; ++i) {
        if (!links_[i]->geometry().contains(at))
            continue;
        SetDescription(CategoryAvailable(i) ? LinkDescription(i) : PanelString(IDS_COLOUR_DEPTH_NOTICE));
        return;
    }
    SetDescription(" ");
}

void CSelectionDlg::mouseMoveEvent(QMouseEvent* event)
{
    OnSurfaceMouseMove(event->position().toPoint());
    DialogBase::mouseMoveEvent(event);
}

LRESULT CSelectionDlg::WindowProc(Message& message)
{
    if (message.message == kLinkHot) {
        OnLinkHot(reinterpret_cast<HWND>(message.lParam));
        return 0;
    }
    if (message.message == kLinkCold) {
        SetDescription(" ");
        return 0;
    }
    return DialogBase::WindowProc(message);
}

void CSelectionDlg::showEvent(QShowEvent* event)
{
    DialogBase::showEvent(event);
    UpdateButtons();
}

// ---- Layout, scrolling and painting ------------------------------------------------------------

bool CSelectionDlg::EditionShowsEditorHelp()
{
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_LOCAL_MACHINE, kEditionKey, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    char value[261] = {};
    DWORD size = 260;
    DWORD type = 0;
    const LONG status = RegQueryValueEx(key, kEditionValue, &type, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    if (status != ERROR_SUCCESS)
        return false;
    value[std::min<DWORD>(size, 260)] = '\0';
    return strcasecmp(value, "1") == 0;
}

void CSelectionDlg::resizeEvent(QResizeEvent* event)
{
    DialogBase::resizeEvent(event);
    if (links_[kRedoIndex])
        Layout(width(), height());
}

void CSelectionDlg::Layout(int cx, int cy)
{
    if (scroll_ != 0)
        ScrollTo(0);
    clientHeight_ = cy;
    const int bar = scrollBar_->sizeHint().width();
    scrollBar_->setGeometry(cx - bar, 0, bar, cy);
    scrollBar_->setRange(0, std::max(0, contentExtent_ - cy));
    scrollBar_->setPageStep(cy);
    scrollBar_->setValue(0);
    const int width = cx - bar;
    for (CHyperlinkBtn* link : links_)
        link->setGeometry(0, link->y(), width, link->height());
    links_[kHelpIndex]->setVisible(EditionShowsEditorHelp());
    descriptionArea_ = QRect(QPoint(20, links_[kRedoIndex]->geometry().bottom() + 1 + 10), QPoint(width - 10, cy - 10));
}

int CSelectionDlg::LineStep() const
{
    return std::max((contentExtent_ - clientHeight_) / 20, static_cast<int>(kMinStep));
}

int CSelectionDlg::PageStep() const
{
    return std::max((contentExtent_ - clientHeight_) / 10, static_cast<int>(kMinStep));
}

void CSelectionDlg::OnVScroll(int code, int thumb)
{
    const int extent = contentExtent_ - clientHeight_;
    int target = scroll_;
    switch (code) {
    case SB_LINEUP:
    case SB_PAGEUP:
        if (scroll_ > 0)
            target = scroll_ - std::min(code == SB_LINEUP ? LineStep() : PageStep(), scroll_);
        break;
    case SB_LINEDOWN:
    case SB_PAGEDOWN:
        // A panel taller than its content has nothing below: its extent is below 0.
        if (scroll_ < extent)
            target = scroll_ + std::min(code == SB_LINEDOWN ? LineStep() : PageStep(), extent - scroll_);
        break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: target = std::clamp(thumb, 0, std::max(extent, 0)); break;
    default: return;
    }
    ScrollTo(target);
}

void CSelectionDlg::ScrollTo(int position)
{
    const int delta = position - scroll_;
    if (delta == 0)
        return;
    scroll_ = position;
    for (CHyperlinkBtn* link : links_)
        link->move(link->x(), link->y() - delta);
    descriptionArea_.translate(0, -delta);
    QSignalBlocker quiet(scrollBar_);
    scrollBar_->setValue(position);
    update();
}

void CSelectionDlg::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), panelColour_);
    p.setPen(lineColour_);
    const int top = links_[0]->y() - 2;
    const int bottom = links_[kRedoIndex]->geometry().bottom() + 2;
    p.drawLine(0, top, width(), top);
    p.drawLine(0, bottom, width(), bottom);
    p.setPen(Qt::black);
    p.setFont(links_[kRedoIndex]->font());
    p.drawText(descriptionArea_, Qt::TextWordWrap, QString::fromStdString(description_));
}

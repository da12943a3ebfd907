#include "controls/Buttons.h"

#include "controls/ControlResources.h"
#include "core/VisualStyles.h"
#include "platform/base/LastError.h"
#include "platform/ui/SystemLook.h"

#include <QApplication>
#include <QColorDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QStyleOptionButton>
#include <qdrawutil.h>

#include <algorithm>
#include <array>
#include <cstring>

namespace {

// The themed push button's part and states.
constexpr int BP_PUSHBUTTON = 1;
constexpr int PBS_NORMAL = 1, PBS_HOT = 2, PBS_PRESSED = 3;

constexpr std::array<COLORREF, CColorBtnDlg::kCells> kInitialColors = {
    RGB(0, 0, 0),       RGB(128, 0, 0),     RGB(0, 128, 0),     RGB(128, 128, 0),   RGB(0, 0, 128),
    RGB(128, 0, 128),   RGB(0, 128, 128),   RGB(192, 192, 192), RGB(192, 220, 192), RGB(166, 202, 240),
    RGB(255, 251, 240), RGB(160, 160, 164), RGB(128, 128, 128), RGB(255, 0, 0),     RGB(0, 255, 0),
    RGB(255, 255, 0),   RGB(0, 0, 255),     RGB(255, 0, 255),   RGB(0, 255, 255),   RGB(255, 255, 255),
};
constexpr std::array<BYTE, CColorBtnDlg::kCells> kInitialAges = {1,  3,  5,  7,  9,  11, 13, 15, 17, 19,
                                                                  20, 18, 16, 14, 12, 10, 8,  6,  4,  2};

// A cell of the palette: a button that is its colour.
class ColorCell : public QPushButton {
public:
    ColorCell(int cell, QWidget* parent) : QPushButton(parent), cell_(cell) { setFocusPolicy(Qt::NoFocus); }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // One pixel beyond the item's rectangle to the right and bottom: the neighbours'
        // edges meet without a gap.
        painter.fillRect(rect().adjusted(0, 0, 1, 1), ToQColor(CColorBtnDlg::colors[cell_]));
        if (isDown())
            qDrawShadeRect(&painter, rect(), palette(), true, 1);
    }

private:
    int cell_;
};

QRect AvailableArea(const QWidget* widget)
{
    QScreen* screen = widget->screen() ? widget->screen() : QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

// Moves the rectangle left and up by whatever would leave the area.
QRect KeptInside(QRect r, const QRect& area)
{
    if (area.isEmpty())
        return r;
    if (r.right() > area.right())
        r.moveLeft(std::max(area.left(), r.left() - (r.right() - area.right())));
    if (r.bottom() > area.bottom())
        r.moveTop(std::max(area.top(), r.top() - (r.bottom() - area.bottom())));
    return r;
}

}  // namespace

// ---- Palette -------------------------------------------------------------------------------

std::array<COLORREF, CColorBtnDlg::kCells> CColorBtnDlg::colors = kInitialColors;
std::array<BYTE, CColorBtnDlg::kCells> CColorBtnDlg::used = kInitialAges;

void CColorBtnDlg::ResetPalette()
{
    colors = kInitialColors;
    used = kInitialAges;
}

std::vector<BYTE> CColorBtnDlg::SavePalette()
{
    std::vector<BYTE> data(4 * kCells + kCells);
    for (int i = 0; i < kCells; ++i)
        for (int b = 0; b < 4; ++b)
            data[static_cast<std::size_t>(i * 4 + b)] = static_cast<BYTE>(colors[i] >> (8 * b));
    std::copy(used.begin(), used.end(), data.begin() + 4 * kCells);
    return data;
}

bool CColorBtnDlg::LoadPalette(const BYTE* data, std::size_t size)
{
    if (!data || size != 4 * kCells + kCells)
        return false;
    bool seen[kCells + 1] = {};
    for (int i = 0; i < kCells; ++i) {
        const BYTE age = data[4 * kCells + i];
        if (age < 1 || age > kCells || seen[age])
            return false;  // the ages must stay an order, or "least recently used" has no cell
        seen[age] = true;
    }
    for (int i = 0; i < kCells; ++i) {
        COLORREF c = 0;
        for (int b = 0; b < 4; ++b)
            c |= static_cast<COLORREF>(data[static_cast<std::size_t>(i * 4 + b)]) << (8 * b);
        colors[i] = c;
    }
    std::copy(data + 4 * kCells, data + 5 * kCells, used.begin());
    return true;
}

CColorBtnDlg::CColorBtnDlg(CColorBtn* owner) : DialogBase(owner), owner_(owner)
{
    setWindowFlags(Qt::Dialog | Qt::FramelessWindowHint);
    setWindowModality(Qt::ApplicationModal);
    LoadTemplate(ControlsInstance(), IDD_COLORBTN);
    for (int i = 0; i < kCells; ++i) {
        auto* cell = new ColorCell(i, this);
        ReplaceDlgItem(this, IDC_COLOR_FIRST + i, cell);
        cell->setProperty("lumvexConnected", true);
        connect(cell, &QPushButton::clicked, this, [this, i] { OnColor(i); });
    }
    if (QWidget* other = Item(IDC_COLOR_OTHER))
        if (auto* button = qobject_cast<QPushButton*>(other)) {
            button->setProperty("lumvexConnected", true);
            connect(button, &QPushButton::clicked, this, [this] { OnOther(); });
        }
}

void CColorBtnDlg::Place()
{
    const QPoint below = owner_->mapToGlobal(QPoint(0, owner_->height()));
    QRect r(below, size());
    const QRect area = AvailableArea(owner_);
    if (!area.isEmpty()) {
        if (r.bottom() > area.bottom())
            r.moveBottom(owner_->mapToGlobal(QPoint(0, 0)).y() - 1);  // above the button instead
        if (r.right() > area.right())
            r.moveLeft(r.left() - (r.right() - area.right()));
    }
    move(r.topLeft());
}

BOOL CColorBtnDlg::OnInitDialog()
{
    chosen_ = -1;
    Place();
    EnableDlgItem(this, IDC_COLOR_OTHER, otherAllowed_ != 0);
    return TRUE;
}

void CColorBtnDlg::showEvent(QShowEvent* event)
{
    DialogBase::showEvent(event);
    grabMouse();  // a press anywhere comes here, so one outside can close the palette
}

void CColorBtnDlg::End(int result)
{
    releaseMouse();
    EndDialog(result);
}

void CColorBtnDlg::OnCancel()
{
    End(IDCANCEL);
}

void CColorBtnDlg::OnColor(int cell)
{
    if (cell < 0 || cell >= kCells)
        return;
    for (BYTE& age : used)
        if (age < used[cell])
            ++age;
    used[cell] = 1;
    chosen_ = cell;
    End(IDOK);
}

void CColorBtnDlg::OnOther()
{
    if (!otherAllowed_) {
        End(IDCANCEL);
        return;
    }
    releaseMouse();
    // The desktop's colour dialog always shows its full form; the switch is kept for callers.
    QColorDialog picker(ToQColor(owner_->GetColor()), this);
    if (picker.exec() != QDialog::Accepted) {
        grabMouse();  // back to the palette
        return;
    }
    const COLORREF colour = ToColorRef(picker.selectedColor());
    auto same = std::find(colors.begin(), colors.end(), colour);
    int cell = static_cast<int>(same - colors.begin());
    if (same == colors.end()) {
        cell = static_cast<int>(std::max_element(used.begin(), used.end()) - used.begin());  // age 20
        colors[cell] = colour;
    }
    OnColor(cell);
}

QPushButton* CColorBtnDlg::ButtonAt(const QPoint& position) const
{
    auto* button = qobject_cast<QPushButton*>(childAt(position));
    return button && button->isEnabled() ? button : nullptr;
}

void CColorBtnDlg::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    if (event->button() != Qt::LeftButton)
        return;
    if (!rect().contains(at)) {
        End(IDCANCEL);
        return;
    }
    // The mouse is captured: the cell under the pointer is pressed on its behalf.
    pressed_ = ButtonAt(at);
    if (pressed_)
        pressed_->setDown(true);
}

void CColorBtnDlg::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    QPushButton* pressed = pressed_;
    pressed_ = nullptr;
    if (!pressed)
        return;
    pressed->setDown(false);
    if (ButtonAt(event->position().toPoint()) == pressed)
        pressed->click();
}

// ---- Colour button -------------------------------------------------------------------------

CColorBtn::CColorBtn(QWidget* parent) : QPushButton(parent)
{
    connect(this, &QPushButton::clicked, this, [this] { OnClicked(); });
}

bool CColorBtn::SubclassDlgItem(int id, QWidget* dialog)
{
    return ReplaceDlgItem(dialog, id, this);
}

void CColorBtn::SetColor(COLORREF colour)
{
    currentcolor_ = colour;
    update();
}

CColorBtnDlg& CColorBtn::Popup()
{
    if (!dialog_)
        dialog_ = std::make_unique<CColorBtnDlg>(this);
    return *dialog_;
}

void CColorBtn::OnClicked()
{
    CColorBtnDlg& popup = Popup();
    if (popup.DoModal() == IDOK && popup.Chosen() >= 0)
        SetColor(CColorBtnDlg::colors[popup.Chosen()]);
    repaint();
}

void CColorBtn::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect r = rect();
    ThemeHandle theme(WindowHandle(this), "Button");
    DeviceContext dc(painter);
    const RECT bounds{r.left(), r.top(), r.right() + 1, r.bottom() + 1};
    const int state = isDown() ? PBS_PRESSED : underMouse() ? PBS_HOT : PBS_NORMAL;
    if (!theme.theme || !UxIsAppThemed() ||
        UxDrawThemeBackground(theme, &dc, BP_PUSHBUTTON, state, &bounds, nullptr) != S_OK)
        qDrawWinButton(&painter, r, palette(), isDown(), &palette().button());
    const int top = r.top() + 4, bottom = r.bottom() - 4;
    painter.setPen(Qt::white);
    painter.drawLine(r.right() - 10, top, r.right() - 10, bottom);
    painter.setPen(QColor(128, 128, 128));
    painter.drawLine(r.right() - 11, top, r.right() - 11, bottom);
    // The arrow: rows of 5, 3 and 1 pixels.
    const int ax = r.right() - 4 - 4, ay = r.center().y() - 1;
    for (int row = 0; row < 3; ++row) {
        const int left = ax + row, right = ax + 4 - row;
        if (isEnabled()) {
            painter.setPen(Qt::black);
            painter.drawLine(left, ay + row, right, ay + row);
        } else {
            painter.setPen(QColor(128, 128, 128));
            painter.drawLine(left, ay + row, right, ay + row);
            painter.setPen(Qt::white);
            painter.drawPoint(right + 1, ay + row + 1);
        }
    }
    const QRect swatch(QPoint(r.left() + 5, r.top() + 4), QPoint(r.right() - 15, r.bottom() - 4));
    if (isEnabled()) {
        painter.setPen(Qt::black);
        painter.setBrush(ToQColor(currentcolor_));
        painter.drawRect(swatch.adjusted(0, 0, -1, -1));
        painter.setBrush(Qt::NoBrush);
    }
    if (hasFocus()) {
        QPen dots(Qt::black);
        dots.setStyle(Qt::DotLine);
        painter.setPen(dots);
        painter.drawRect(QRect(QPoint(r.left() + 3, r.top() + 3), QPoint(r.right() - 13, r.bottom() - 3)));
    }
}

// ---- Icon button ---------------------------------------------------------------------------

CIconButton::CIconButton(QWidget* parent) : QPushButton(parent) {}

bool CIconButton::SubclassDlgItem(int id, QWidget* dialog)
{
    return ReplaceDlgItem(dialog, id, this);
}

void CIconButton::SetIcon(const QIcon& icon)
{
    // Without visual styles the icon is the button's own image; Qt centres it.
    setIcon(icon);
    const QList<QSize> sizes = icon.availableSizes();
    if (!sizes.isEmpty())
        setIconSize(sizes.first());
}

void CIconButton::ReleaseButtonIcon()
{
    // Only a themed button holds an image list of its own; this one never is.
    if (UxIsAppThemed())
        setIcon(QIcon());
}

void CIconButton::SetToolTip(HINSTANCE instance, UINT id, bool activate)
{
    const char* text = FindResourceString(instance, id);
    if (!text || !*text)
        return;
    toolTipText_ = QString::fromUtf8(text);
    toolTipActive_ = activate;
    setToolTip(activate ? toolTipText_ : QString());
}

// ---- Choice button -------------------------------------------------------------------------

CChoiceWindow::CChoiceWindow(CChoiceWindowBtn* owner)
    : QFrame(owner, Qt::Popup | Qt::FramelessWindowHint), list_(new QListWidget(this)), owner_(owner)
{
    setFrameStyle(QFrame::Panel | QFrame::Raised);
    setLineWidth(2);
    SetDlgCtrlID(list_, IDC_CHOICE_LIST);
    list_->setFrameStyle(QFrame::NoFrame);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->installEventFilter(this);
    setFocusProxy(list_);
}

void CChoiceWindow::Fill()
{
    QPalette colours = list_->palette();
    colours.setColor(QPalette::Base, ToQColor(GetSysColor(COLOR_BTNFACE)));
    list_->setPalette(colours);
    list_->clear();
    int widest = 0;
    const QFontMetrics metrics(list_->font());
    for (int i = 0; i < owner_->GetChoiceCount(); ++i) {
        auto* item = new QListWidgetItem(QString::fromStdString(owner_->GetChoiceText(i)), list_);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(owner_->GetChoice(i) ? Qt::Checked : Qt::Unchecked);
        widest = std::max(widest, metrics.horizontalAdvance(item->text()));
    }
    QStyleOptionButton check;
    const int checkOffset = list_->style()->pixelMetric(QStyle::PM_IndicatorWidth, &check, list_) + 12;
    const int borders = 2 * frameWidth();
    int height = borders;
    if (list_->count() > 0)
        height += list_->sizeHintForRow(0) * list_->count();
    resize(std::max(owner_->width(), widest + checkOffset + borders), height);
}

void CChoiceWindow::Place()
{
    const QPoint origin = dropRight_ ? owner_->mapToGlobal(QPoint(owner_->width(), 0))
                                     : owner_->mapToGlobal(QPoint(0, owner_->height()));
    move(KeptInside(QRect(origin, size()), AvailableArea(owner_)).topLeft());
}

void CChoiceWindow::resizeEvent(QResizeEvent* event)
{
    // The list fills the client area, whatever size it would ask for itself.
    list_->setGeometry(contentsRect());
    QFrame::resizeEvent(event);
}

void CChoiceWindow::WriteBack()
{
    for (int i = 0; i < list_->count() && i < owner_->GetChoiceCount(); ++i)
        owner_->SetChoice(i, list_->item(i)->checkState() == Qt::Checked ? 1 : 0);
}

bool CChoiceWindow::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == list_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape) {
            hide();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void CChoiceWindow::focusInEvent(QFocusEvent* event)
{
    list_->setFocus(event->reason());
}

void CChoiceWindow::hideEvent(QHideEvent* event)
{
    // However it closes - Enter, Escape, a click elsewhere - the states go back.
    WriteBack();
    QFrame::hideEvent(event);
}

CChoiceWindowBtn::CChoiceWindowBtn(QWidget* parent) : CIconButton(parent)
{
    connect(this, &QPushButton::clicked, this, [this] { ShowChoices(); });
    AdjustEnabled();
}

CChoiceWindowBtn::~CChoiceWindowBtn() = default;

bool CChoiceWindowBtn::SubclassDlgItem(int id, QWidget* dialog)
{
    if (!CIconButton::SubclassDlgItem(id, dialog))
        return false;
    AdjustEnabled();
    return true;
}

void CChoiceWindowBtn::AdjustEnabled()
{
    if (autoEnable_)
        setEnabled(!choices_.empty());
}

void CChoiceWindowBtn::SetAutoEnable(bool on)
{
    autoEnable_ = on;
    AdjustEnabled();
}

void CChoiceWindowBtn::AddChoice(const char* text, std::int32_t value)
{
    choices_.push_back(Choice{value, text ? text : ""});
    AdjustEnabled();
}

std::int32_t CChoiceWindowBtn::GetChoice(int index) const
{
    if (index < 0 || index >= GetChoiceCount())
        return 0;
    return choices_[static_cast<std::size_t>(index)].value;
}

bool CChoiceWindowBtn::SetChoice(int index, std::int32_t value)
{
    if (index < 0 || index >= GetChoiceCount()) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    choices_[static_cast<std::size_t>(index)].value = value;
    return true;
}

void CChoiceWindowBtn::RemoveAllChoices()
{
    choices_.clear();
    AdjustEnabled();
}

void CChoiceWindowBtn::ShowChoices()
{
    if (!window_)
        window_ = std::make_unique<CChoiceWindow>(this);
    window_->SetDropRight(dropRight_);
    window_->Fill();
    window_->Place();
    window_->show();
    window_->setFocus();
}

// The contact-sheet format tab: the grid, spacing, thumbnail frame, effects and background of a
// contact sheet, on a child that scrolls inside the tab's group box.

#include "printing/ContactSheetFormatDlg.h"

#include "controls/SpinButton.h"
#include "imageview/OpenImageDialog.h"
#include "platform/files/Paths.h"
#include "platform/locale/Locale.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/ImageResources.h"
#include "platform/ui/LayoutCheck.h"
#include "platform/ui/SystemLook.h"
#include "printing/PageRenderer.h"
#include "printing/PrintDlg.h"
#include "printing/PrintResources.h"

#include <QAbstractButton>
#include <QColorDialog>
#include <QEvent>
#include <QLineEdit>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSlider>
#include <QStyleOptionFocusRect>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>

namespace {

constexpr int kDetailInset = 7;     // pixels in from the group box's left, right and bottom
constexpr int kDetailTopInset = 15; // and down from its top, below the box's title
constexpr int kMinimumScrollStep = 5;
// The scroll bar's codes below the thumb codes.
enum : int { kLineUp = 0, kLineDown = 1, kPageUp = 2, kPageDown = 3 };

struct LengthControl {
    int edit, spin;
};
const LengthControl kLengths[] = {{IDC_SHEET_SPACING_X, IDC_SHEET_SPACING_X_SPIN},
                                  {IDC_SHEET_SPACING_Y, IDC_SHEET_SPACING_Y_SPIN},
                                  {IDC_SHEET_FRAME_X, IDC_SHEET_FRAME_X_SPIN},
                                  {IDC_SHEET_FRAME_Y, IDC_SHEET_FRAME_Y_SPIN}};
const int kColourButtons[] = {IDC_SHEET_FRAME_COLOUR, IDC_SHEET_SHADOW_COLOUR, IDC_SHEET_EDGE_FADE_COLOUR,
                              IDC_SHEET_MATTE_COLOUR, IDC_SHEET_BACKGROUND_COLOUR};
// The frame controls that follow the frame check box.
const int kFrameControls[] = {IDC_SHEET_FRAME_LABEL,  IDC_SHEET_FRAME_X_LABEL, IDC_SHEET_FRAME_Y_LABEL,
                              IDC_SHEET_FRAME_X,      IDC_SHEET_FRAME_X_SPIN,  IDC_SHEET_FRAME_Y,
                              IDC_SHEET_FRAME_Y_SPIN, IDC_SHEET_FRAME_SOLID,   IDC_SHEET_FRAME_TILED};

struct Effect {
    int check, colour;
};
const Effect kEffects[] = {{IDC_SHEET_SHADOW, IDC_SHEET_SHADOW_COLOUR},
                           {IDC_SHEET_EDGE_FADE, IDC_SHEET_EDGE_FADE_COLOUR},
                           {IDC_SHEET_MATTE, IDC_SHEET_MATTE_COLOUR}};

bool IsLengthEdit(int id)
{
    return std::any_of(std::begin(kLengths), std::end(kLengths), [id](const LengthControl& l) { return l.edit == id; });
}

// The three effect icons: a small lit lamp, the same pressed in, and an unlit one.
QImage EffectIcon(UINT id)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QColor(60, 60, 60));
    p.setBrush(id == IDI_EFFECT_OFF ? QColor(150, 150, 150) : QColor(250, 210, 40));
    p.drawEllipse(1, 1, 8, 8);
    if (id == IDI_EFFECT_PRESSED) {
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(0, 0, 0, 140), 2));
        p.drawRect(1, 1, 14, 14);
    }
    return image;
}

} // namespace

// ---- The frame ---------------------------------------------------------------------------------

CContactSheetFormatDlg::CContactSheetFormatDlg(CPrintDlg* owner)
    : DialogBase(owner), owner_(owner), detail_(new CContactSheetFormatDetailDlg)
{
    setWindowFlags(Qt::Widget);
    if (std::optional<DialogTemplate> dialogTemplate =
            FindDialogTemplate(PrintingInstance(), IDD_CONTACT_SHEET_FORMATS)) {
        PutGuiFont(*dialogTemplate, DoubleByteSystem(), UserInterfaceFont());
        BuildDialogControls(this, *dialogTemplate);
    }
}

bool CContactSheetFormatDlg::Create()
{
    if (!Item(IDC_SHEET_GROUP) || !detail_->Create(owner_, this))
        return false;
    detail_->show();
    resizeEvent(nullptr);
    return true;
}

void CContactSheetFormatDlg::resizeEvent(QResizeEvent* event)
{
    if (event)
        DialogBase::resizeEvent(event);
    QWidget* group = Item(IDC_SHEET_GROUP);
    if (!group)
        return;
    group->setGeometry(rect());
    QScrollBar* bar = detail_->ScrollBar();
    const int barWidth = bar ? bar->sizeHint().width() : 0;
    const QRect inside(kDetailInset, kDetailTopInset, std::max(0, width() - 2 * kDetailInset),
                       std::max(0, height() - kDetailTopInset - kDetailInset));
    detail_->setGeometry(inside.adjusted(0, 0, -barWidth, 0));
    if (bar)
        bar->setGeometry(inside.right() + 1 - barWidth, inside.top(), barWidth, inside.height());
    detail_->SetPageHeight(inside.height());
}

// ---- The detail dialog -------------------------------------------------------------------------

CContactSheetFormatDetailDlg::CContactSheetFormatDetailDlg() : DialogBase(nullptr)
{
    setWindowFlags(Qt::Widget);
    chooseColour = [this](COLORREF* colour) { return RunColourDialog(colour); };
    browsePicture = [this](const std::string& current, bool* notPicture) {
        return RunPictureDialog(current, notPicture);
    };
}

bool CContactSheetFormatDetailDlg::Create(CPrintDlg* owner, QWidget* parent)
{
    owner_ = owner;
    setParent(parent);
    std::optional<DialogTemplate> dialogTemplate =
        FindDialogTemplate(PrintingInstance(), IDD_CONTACT_SHEET_FORMAT_DETAIL);
    if (!owner_ || !dialogTemplate)
        return false;
    PutGuiFont(*dialogTemplate, DoubleByteSystem(), UserInterfaceFont());
    BuildDialogControls(this, *dialogTemplate);
    setProperty(kScrollsItsControls, true);
    ConnectButtons();
    fullHeight_ = height();
    scrollPosition_ = 0;
    HINSTANCE module = PrintingInstance();
    for (UINT icon : {IDI_EFFECT_ON, IDI_EFFECT_PRESSED, IDI_EFFECT_OFF})
        if (IconGroupImages(module, icon).empty())
            RegisterIconGroup(module, icon, {EffectIcon(icon)});
    for (const LengthControl& length : kLengths) {
        auto* spin = new CSpinButtonCtrl;
        ReplaceDlgItem(this, length.spin, spin);
        spin->SetRange(100, 0);
        spin->SetBuddy(qobject_cast<QLineEdit*>(Item(length.edit)));
    }
    for (int id : kColourButtons)
        if (QWidget* button = Item(id))
            button->installEventFilter(this);
    for (int id : {IDC_SHEET_COLUMNS, IDC_SHEET_ROWS})
        if (auto* slider = qobject_cast<QSlider*>(Item(id)))
            QObject::connect(slider, &QSlider::valueChanged, this, [this, id] { OnSlider(id); });
    scrollBar_ = new QScrollBar(Qt::Vertical, parent);
    QObject::connect(scrollBar_, &QScrollBar::actionTriggered, this, [this](int action) {
        switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            OnVScroll(kLineUp, 0);
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            OnVScroll(kLineDown, 0);
            break;
        case QAbstractSlider::SliderPageStepSub:
            OnVScroll(kPageUp, 0);
            break;
        case QAbstractSlider::SliderPageStepAdd:
            OnVScroll(kPageDown, 0);
            break;
        case QAbstractSlider::SliderMove:
            OnVScroll(SB_THUMBTRACK, scrollBar_->sliderPosition());
            break;
        default:
            return;
        }
        // The dialog sets the bar itself: the bar's own step is undone.
        scrollBar_->setSliderPosition(scrollPosition_);
    });
    scrollBar_->show();
    UpdateFromFormat();
    return true;
}

double CContactSheetFormatDetailDlg::UnitFactor() const
{
    return InPixels() ? 1.0 : owner_->State().unitFactor;
}

bool CContactSheetFormatDetailDlg::InPixels() const
{
    return owner_->State().mode == 3;
}

void CContactSheetFormatDetailDlg::ShowLength(int id, float value)
{
    char text[64];
    if (InPixels())
        std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    else
        std::snprintf(text, sizeof text, "%.2f", value * UnitFactor());
    SetDlgItemText(this, id, text);
}

void CContactSheetFormatDetailDlg::UpdateFromFormat()
{
    ready_ = false;
    const ContactSheetFormat& f = owner_->State().contactSheet;
    SetColumnsSlider(1, f.iMaxColumns, f.iThumbColumns);
    SetRowsSlider(1, f.iMaxRows, f.iThumbRows);
    ShowLength(IDC_SHEET_SPACING_X, f.xThumbSpacing);
    ShowLength(IDC_SHEET_SPACING_Y, f.yThumbSpacing);
    if (InPixels()) {
        SetDlgItemText(this, IDC_SHEET_SPACING_LABEL, PrintString(IDS_SPACING_PIXELS).c_str());
        SetDlgItemText(this, IDC_SHEET_FRAME_LABEL, PrintString(IDS_FRAME_PIXELS).c_str());
    }
    CheckButton(this, IDC_SHEET_USE_FRAME, f.fUseFrame != 0);
    ApplyFrameRule();
    ShowLength(IDC_SHEET_FRAME_X, f.xFrameThickness);
    ShowLength(IDC_SHEET_FRAME_Y, f.yFrameThickness);
    CheckButton(this, IDC_SHEET_SHADOW, f.fUseDropShadow != 0);
    EnableDlgItem(this, IDC_SHEET_SHADOW_COLOUR, f.fUseDropShadow != 0);
    CheckButton(this, IDC_SHEET_BEVEL, f.fUseBevelEdges != 0);
    CheckButton(this, IDC_SHEET_EDGE_FADE, f.fUseColorEdgeFrame != 0);
    EnableDlgItem(this, IDC_SHEET_EDGE_FADE_COLOUR, f.fUseColorEdgeFrame != 0);
    CheckButton(this, IDC_SHEET_MATTE, f.fUseColorMatte != 0);
    EnableDlgItem(this, IDC_SHEET_MATTE_COLOUR, f.fUseColorMatte != 0);
    const bool solid = f.fUseBkgndSolidColor != 0;
    CheckButton(this, IDC_SHEET_BACKGROUND_SOLID, solid);
    CheckButton(this, IDC_SHEET_BACKGROUND_TILED, !solid);
    EnableDlgItem(this, IDC_SHEET_BACKGROUND_COLOUR, solid);
    EnableDlgItem(this, IDC_SHEET_BACKGROUND_BROWSE, !solid);
    for (int id : kColourButtons)
        if (QWidget* button = Item(id))
            button->update();
    ready_ = true;
}

void CContactSheetFormatDetailDlg::SetSlider(int id, int textId, int smallest, int largest, int position)
{
    if (auto* slider = qobject_cast<QSlider*>(Item(id))) {
        const QSignalBlocker quiet(slider);
        slider->setRange(smallest, std::max(smallest, largest));
        slider->setValue(position);
        slider->update();
    }
    SetDlgItemText(this, textId, std::to_string(position).c_str());
}

void CContactSheetFormatDetailDlg::SetColumnsSlider(int smallest, int largest, int position)
{
    SetSlider(IDC_SHEET_COLUMNS, IDC_SHEET_COLUMNS_TEXT, smallest, largest, position);
}

void CContactSheetFormatDetailDlg::SetRowsSlider(int smallest, int largest, int position)
{
    SetSlider(IDC_SHEET_ROWS, IDC_SHEET_ROWS_TEXT, smallest, largest, position);
}

void CContactSheetFormatDetailDlg::OnSlider(int id)
{
    auto* slider = qobject_cast<QSlider*>(Item(id));
    ContactSheetFormat& f = owner_->State().contactSheet;
    const bool columns = id == IDC_SHEET_COLUMNS;
    std::int16_t& count = columns ? f.iThumbColumns : f.iThumbRows;
    const int position = slider->value();
    if (position == count)
        return;
    count = static_cast<std::int16_t>(position);
    if (columns)
        SetColumnsSlider(1, f.iMaxColumns, position);
    else
        SetRowsSlider(1, f.iMaxRows, position);
    Refresh();
}

void CContactSheetFormatDetailDlg::Refresh()
{
    if (!ready_)
        return;
    if (refreshLayout)
        refreshLayout();
    else
        owner_->StartLayout();
}

// ---- Lengths -----------------------------------------------------------------------------------

float* CContactSheetFormatDetailDlg::LengthField(int id)
{
    ContactSheetFormat& f = owner_->State().contactSheet;
    switch (id) {
    case IDC_SHEET_SPACING_X:
        return &f.xThumbSpacing;
    case IDC_SHEET_SPACING_Y:
        return &f.yThumbSpacing;
    case IDC_SHEET_FRAME_X:
        return &f.xFrameThickness;
    case IDC_SHEET_FRAME_Y:
        return &f.yFrameThickness;
    default:
        return nullptr;
    }
}

void CContactSheetFormatDetailDlg::OnSpin(int spinId, int delta)
{
    for (const LengthControl& length : kLengths) {
        if (length.spin != spinId)
            continue;
        const double value = ParseLocaleNumber(GetDlgItemText(this, length.edit));
        char text[64];
        if (InPixels())
            std::snprintf(text, sizeof text, "%d", std::max(0, static_cast<int>(value) - delta));
        else
            std::snprintf(text, sizeof text, "%.2f", std::max(0.0, value - delta * 0.1));
        SetDlgItemText(this, length.edit, text);
    }
}

// Only what the user types reaches the record: the values the dialog fills in itself would
// otherwise come back rounded to the two decimals it shows.
void CContactSheetFormatDetailDlg::OnLengthEdit(int id)
{
    if (!ready_)
        return;
    const std::string text = GetDlgItemText(this, id);
    const double value = ParseLocaleNumber(text);
    if (!text.empty() && value >= 0 && std::isfinite(value) && !owner_->IsInvalidNumberText(text)) {
        *LengthField(id) = static_cast<float>(value / UnitFactor());
        Refresh();
        return;
    }
    SetDlgItemText(this, id, InPixels() ? "0" : "0.00");
    if (auto* edit = qobject_cast<QLineEdit*>(Item(id))) {
        edit->setFocus(Qt::OtherFocusReason);
        edit->selectAll();
    }
}

// ---- Frame, fills and effects ------------------------------------------------------------------

void CContactSheetFormatDetailDlg::ApplyFrameRule()
{
    const ContactSheetFormat& f = owner_->State().contactSheet;
    const bool on = f.fUseFrame != 0;
    for (int id : kFrameControls)
        EnableDlgItem(this, id, on);
    const bool solid = f.fUseFrameSolidColor != 0;
    if (on) {
        CheckButton(this, IDC_SHEET_FRAME_SOLID, solid);
        CheckButton(this, IDC_SHEET_FRAME_TILED, !solid);
    }
    EnableDlgItem(this, IDC_SHEET_FRAME_COLOUR, on && solid);
    EnableDlgItem(this, IDC_SHEET_FRAME_BROWSE, on && !solid);
    if (QWidget* button = Item(IDC_SHEET_FRAME_COLOUR))
        button->update();
}

// The fill of the frame or the background; nothing when it is already in force.
void CContactSheetFormatDetailDlg::SetFill(bool frame, bool solid)
{
    ContactSheetFormat& f = owner_->State().contactSheet;
    std::int32_t& field = frame ? f.fUseFrameSolidColor : f.fUseBkgndSolidColor;
    if ((field != 0) == solid)
        return;
    field = solid ? 1 : 0;
    CheckButton(this, frame ? IDC_SHEET_FRAME_SOLID : IDC_SHEET_BACKGROUND_SOLID, solid);
    CheckButton(this, frame ? IDC_SHEET_FRAME_TILED : IDC_SHEET_BACKGROUND_TILED, !solid);
    const int colour = frame ? IDC_SHEET_FRAME_COLOUR : IDC_SHEET_BACKGROUND_COLOUR;
    EnableDlgItem(this, colour, solid);
    EnableDlgItem(this, frame ? IDC_SHEET_FRAME_BROWSE : IDC_SHEET_BACKGROUND_BROWSE, !solid);
    if (QWidget* button = Item(colour))
        button->update();
    Refresh();
}

void CContactSheetFormatDetailDlg::OnEffect(int id)
{
    ContactSheetFormat& f = owner_->State().contactSheet;
    const bool checked = ButtonChecked(this, id);
    std::int32_t* field = id == IDC_SHEET_SHADOW      ? &f.fUseDropShadow
                          : id == IDC_SHEET_EDGE_FADE ? &f.fUseColorEdgeFrame
                          : id == IDC_SHEET_MATTE     ? &f.fUseColorMatte
                                                      : &f.fUseBevelEdges;
    if ((*field != 0) == checked)
        return;
    *field = checked ? 1 : 0;
    for (const Effect& effect : kEffects)
        if (effect.check == id) {
            CheckButton(this, id, checked);
            EnableDlgItem(this, effect.colour, checked);
            if (QWidget* button = Item(effect.colour))
                button->update();
        }
    Refresh();
}

COLORREF* CContactSheetFormatDetailDlg::ColourField(int id)
{
    ContactSheetFormat& f = owner_->State().contactSheet;
    switch (id) {
    case IDC_SHEET_FRAME_COLOUR:
        return &f.clrFrame;
    case IDC_SHEET_SHADOW_COLOUR:
        return &f.clrDropShadow;
    case IDC_SHEET_EDGE_FADE_COLOUR:
        return &f.clrEdgeFade;
    case IDC_SHEET_MATTE_COLOUR:
        return &f.clrColorMatte;
    case IDC_SHEET_BACKGROUND_COLOUR:
        return &f.clrBKGND;
    default:
        return nullptr;
    }
}

bool CContactSheetFormatDetailDlg::IsColourButtonOn(int id) const
{
    const ContactSheetFormat& f = owner_->State().contactSheet;
    switch (id) {
    case IDC_SHEET_FRAME_COLOUR:
        return f.fUseFrame && f.fUseFrameSolidColor;
    case IDC_SHEET_SHADOW_COLOUR:
        return f.fUseDropShadow != 0;
    case IDC_SHEET_EDGE_FADE_COLOUR:
        return f.fUseColorEdgeFrame != 0;
    case IDC_SHEET_MATTE_COLOUR:
        return f.fUseColorMatte != 0;
    case IDC_SHEET_BACKGROUND_COLOUR:
        return f.fUseBkgndSolidColor != 0;
    default:
        return false;
    }
}

void CContactSheetFormatDetailDlg::OnColourButton(int id)
{
    COLORREF* field = ColourField(id);
    COLORREF colour = *field;
    if (!chooseColour(&colour) || colour == *field)
        return;
    *field = colour;
    Refresh();
    if (QWidget* button = Item(id))
        button->update();
}

bool CContactSheetFormatDetailDlg::RunColourDialog(COLORREF* colour)
{
    for (int i = 0; i < 16; ++i)
        QColorDialog::setCustomColor(i, ToQColor(customColours[static_cast<std::size_t>(i)]));
    QColorDialog dialog(ToQColor(*colour), this);
    dialog.setOptions(QColorDialog::DontUseNativeDialog);
    const bool chosen = dialog.exec() == QDialog::Accepted;
    for (int i = 0; i < 16; ++i)
        customColours[static_cast<std::size_t>(i)] = ToColorRef(QColorDialog::customColor(i));
    if (chosen)
        *colour = ToColorRef(dialog.currentColor());
    return chosen;
}

bool CContactSheetFormatDetailDlg::DrawColourButton(int id, QPainter& painter, const QRect& rect, bool pressed,
                                                    bool focused)
{
    if (std::find(std::begin(kColourButtons), std::end(kColourButtons), id) == std::end(kColourButtons))
        return false;
    const bool on = IsColourButtonOn(id);
    const QRect inner = rect.adjusted(1, 1, -1, -1);
    painter.fillRect(inner, ToQColor(on ? *ColourField(id) : GetSysColor(COLOR_BTNFACE)));
    HINSTANCE module = PrintingInstance();
    painter.drawImage(inner.topLeft(), LoadIconImage(module, on ? IDI_EFFECT_ON : IDI_EFFECT_OFF, 16, 16));
    if (pressed)
        painter.drawImage(inner.topLeft(), LoadIconImage(module, IDI_EFFECT_PRESSED, 16, 16));
    if (focused) {
        painter.setPen(QPen(Qt::black, 1, Qt::DotLine));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(inner.adjusted(0, 0, -1, -1));
    }
    return true;
}

bool CContactSheetFormatDetailDlg::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Paint)
        if (auto* button = qobject_cast<QAbstractButton*>(watched)) {
            QPainter painter(button);
            if (DrawColourButton(GetDlgCtrlID(button), painter, button->rect(), button->isDown(), button->hasFocus()))
                return true;
        }
    return DialogBase::eventFilter(watched, event);
}

// ---- Pictures ----------------------------------------------------------------------------------

std::string CContactSheetFormatDetailDlg::RunPictureDialog(const std::string& current, bool* notPicture)
{
    PlugInManager* plugIns = owner_->Renderer().plugIns;
    if (!plugIns)
        return {};
    OpenImageDialog dialog(*plugIns);
    dialog.module = PrintingInstance();
    dialog.owner = WindowHandle(this);
    dialog.title = PrintString(IDS_SELECT_PICTURE);
    if (!current.empty() && files::Exists(current))
        dialog.initialFile = current;
    const bool chosen = dialog.DoModal() == 1 && !dialog.files.empty();
    *notPicture = dialog.couldNotOpen;
    return chosen ? dialog.files.front() : std::string();
}

void CContactSheetFormatDetailDlg::OnBrowse(int id)
{
    const bool frame = id == IDC_SHEET_FRAME_BROWSE;
    ContactSheetFormat& f = owner_->State().contactSheet;
    const std::string& field = frame ? f.strFrameImageFN : f.strBkgndImageFN;
    bool notPicture = false;
    const std::string path = browsePicture(field, &notPicture);
    if (!path.empty()) {
        if (path == field)
            return;
        if (owner_->Renderer().SetDecorationPicture(id, path)) {
            Refresh();
            return;
        }
        notPicture = true;
    }
    if (notPicture)
        MessageBox(WindowHandle(owner_), PrintString(IDS_NOT_A_PICTURE).c_str(), PrintString(IDS_TITLE_OUTPUT).c_str(),
                   MB_ICONEXCLAMATION);
    SetFill(frame, true);
}

// ---- Commands ----------------------------------------------------------------------------------

bool CContactSheetFormatDetailDlg::OnCommand(UINT id)
{
    ContactSheetFormat& f = owner_->State().contactSheet;
    const int control = static_cast<int>(id);
    switch (control) {
    case IDC_SHEET_USE_FRAME: {
        const bool checked = ButtonChecked(this, control);
        if ((f.fUseFrame != 0) != checked) {
            f.fUseFrame = checked ? 1 : 0;
            ApplyFrameRule();
            Refresh();
        }
        return true;
    }
    case IDC_SHEET_FRAME_SOLID:
    case IDC_SHEET_FRAME_TILED:
        SetFill(true, control == IDC_SHEET_FRAME_SOLID);
        return true;
    case IDC_SHEET_BACKGROUND_SOLID:
    case IDC_SHEET_BACKGROUND_TILED:
        SetFill(false, control == IDC_SHEET_BACKGROUND_SOLID);
        return true;
    case IDC_SHEET_SHADOW:
    case IDC_SHEET_EDGE_FADE:
    case IDC_SHEET_MATTE:
    case IDC_SHEET_BEVEL:
        OnEffect(control);
        return true;
    case IDC_SHEET_FRAME_BROWSE:
    case IDC_SHEET_BACKGROUND_BROWSE:
        OnBrowse(control);
        return true;
    default:
        if (ColourField(control)) {
            OnColourButton(control);
            return true;
        }
        return DialogBase::OnCommand(id);
    }
}

void CContactSheetFormatDetailDlg::OnControlNotify(int id, WORD code)
{
    if (code == EN_CHANGE && IsLengthEdit(id))
        OnLengthEdit(id);
}

LRESULT CContactSheetFormatDetailDlg::WindowProc(Message& message)
{
    if (message.message == WM_NOTIFY && message.lParam) {
        const auto* notice = reinterpret_cast<const NMUPDOWN*>(message.lParam);
        if (notice->hdr.code == UDN_DELTAPOS) {
            OnSpin(static_cast<int>(notice->hdr.idFrom), notice->iDelta);
            return 1;
        }
    }
    return DialogBase::WindowProc(message);
}

// ---- Scrolling ---------------------------------------------------------------------------------

void CContactSheetFormatDetailDlg::SetPageHeight(int height)
{
    if (scrollPosition_ != 0)
        ScrollTo(0);
    pageHeight_ = height;
    if (scrollBar_) {
        const QSignalBlocker quiet(scrollBar_);
        // Qt's range ends where the page begins; the window's own range is the whole height.
        scrollBar_->setRange(0, std::max(0, fullHeight_ - pageHeight_));
        scrollBar_->setPageStep(std::max(1, pageHeight_));
        scrollBar_->setValue(0);
    }
}

void CContactSheetFormatDetailDlg::OnVScroll(int code, int thumb)
{
    const int distance = fullHeight_ - pageHeight_;
    int position = scrollPosition_;
    switch (code) {
    case kLineUp:
    case kLineDown:
    case kPageUp:
    case kPageDown: {
        const bool line = code == kLineUp || code == kLineDown;
        const int step = std::max(kMinimumScrollStep, distance / (line ? 20 : 10));
        const bool down = code == kLineDown || code == kPageDown;
        if (down && position >= distance)
            return;
        position = down ? std::min(distance, position + step) : std::max(0, position - step);
        break;
    }
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK:
        position = std::clamp(thumb, 0, std::max(0, distance));
        break;
    default:
        return;
    }
    ScrollTo(position);
}

void CContactSheetFormatDetailDlg::ScrollTo(int position)
{
    const int difference = scrollPosition_ - position;
    scrollPosition_ = position;
    if (scrollBar_) {
        const QSignalBlocker quiet(scrollBar_);
        scrollBar_->setValue(position);
    }
    if (difference != 0)
        scroll(0, difference);
}

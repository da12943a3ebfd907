#include "photoeditor/tools/ColorPanel.h"

#include "editing/widgets/ColorPicker.h"
#include "imaging/Color.h"
#include "imaging/Dib.h"
#include "photoeditor/tools/StrokeTools.h"
#include "platform/ui/Dialogs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QSlider>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char* const kBlendNames[] = {"正常", "濾色", "色彩增值", "覆蓋",   "差異化", "變暗", "變亮",
                                   "實光", "柔光", "色相",     "飽和度", "顏色",   "明度", "溶解"};

QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

int ColourCount(const Dib* picture)
{
    if (!picture || !picture->header || picture->header->biBitCount > 8)
        return 0;
    return static_cast<int>(GetDibColorCount(picture->header));
}

COLORREF TableColour(const Dib* picture, int index)
{
    if (index < 0 || index >= ColourCount(picture))
        return 0;
    const RGBQUAD& q = picture->GetColorTable()[index];
    return RGB(q.rgbRed, q.rgbGreen, q.rgbBlue);
}

// A grid of cells over the field; black past the grid or the table.
COLORREF GridColour(const Dib* picture, int x, int y, int width, int height, int cells)
{
    const int cellWidth = std::max(1, width / cells), cellHeight = std::max(1, height / cells);
    const int column = x / cellWidth, row = y / cellHeight;
    if (column >= cells || row >= cells)
        return 0;
    return TableColour(picture, column + cells * row);
}

} // namespace

const char* BlendModeName(int index)
{
    return index >= 0 && index < 14 ? kBlendNames[index] : "";
}

int BlendModeFromListIndex(int index)
{
    if (index >= 0 && index <= 2)
        return index;
    if (index >= 3 && index <= 13)
        return index + 2;
    return 0;
}

int ListIndexFromBlendMode(int mode)
{
    if (mode >= 0 && mode <= 2)
        return mode;
    if (mode == 3 || mode == 4)
        return 0;
    if (mode >= 5 && mode <= 15)
        return mode - 2;
    return -1;
}

COLORREF PickerColourAt(const Dib* picture, int x, int y, int width, int height)
{
    const int bits = picture && picture->header ? picture->header->biBitCount : 24;
    switch (bits) {
    case 1:
        return TableColour(picture, y < height / 2 ? 0 : 1);
    case 4:
        return GridColour(picture, x, y, width, height, 4);
    case 8:
        return GridColour(picture, x, y, width, height, 16);
    case 16:
    case 24: {
        BYTE r = 0, g = 0, b = 0;
        HslToRgb8(height > 0 ? static_cast<float>(y) / height : 0.0f, 1.0f,
                  width > 0 ? static_cast<float>(x) / width : 0.0f, &r, &g, &b);
        return RGB(r, g, b);
    }
    default:
        return 0;
    }
}

COLORREF SnapColourToPicture(const Dib* picture, COLORREF colour)
{
    if (ColourCount(picture) == 0)
        return colour;
    return TableColour(picture, NearestColorIndex(picture, colour));
}

// ---- Picker --------------------------------------------------------------------------------------

CColorPickerCtrl::CColorPickerCtrl(QWidget* parent) : QWidget(parent)
{
    SetDlgCtrlID(this, CColorOptionsDlg::kPicker);
    setMinimumSize(120, 60);
    setFocusPolicy(Qt::NoFocus);
}

void CColorPickerCtrl::SetImage(const Dib* picture)
{
    picture_ = picture;
    rebuild_ = true;
    update();
}

void CColorPickerCtrl::SetForeground(COLORREF colour)
{
    foreground_ = colour;
    update();
}

void CColorPickerCtrl::SetBackground(COLORREF colour)
{
    background_ = colour;
    update();
}

void CColorPickerCtrl::Exchange()
{
    std::swap(foreground_, background_);
    update();
    if (onColourPicked) {
        onColourPicked(true, foreground_);
        onColourPicked(false, background_);
    }
}

QRect CColorPickerCtrl::FieldRect() const
{
    return QRect(0, 0, width() - width() * 30 / 100, height());
}

QRect CColorPickerCtrl::ForegroundSwatch() const
{
    const int s = width() / 6;
    return QRect(4 + width() * 70 / 100, 3, s, s);
}

QRect CColorPickerCtrl::BackgroundSwatch() const
{
    const int shift = width() / 6 * 70 / 100;
    return ForegroundSwatch().translated(shift, shift);
}

QRect CColorPickerCtrl::ArrowArea() const
{
    const QRect fore = ForegroundSwatch(), back = BackgroundSwatch();
    const int s = fore.width();
    const QRect arrow(QPoint(fore.right() + 1, fore.top() + s * 30 / 100),
                      QPoint(fore.right() + 1 + s * 30 / 100, back.top()));
    return arrow.adjusted(-5, -5, 5, 5);
}

void CColorPickerCtrl::resizeEvent(QResizeEvent*)
{
    rebuild_ = true;
}

void CColorPickerCtrl::paintEvent(QPaintEvent*)
{
    const QRect field = FieldRect();
    if (rebuild_ || field_.size() != field.size()) {
        field_ = QImage(std::max(1, field.width()), std::max(1, field.height()), QImage::Format_RGB32);
        for (int y = 0; y < field_.height(); ++y)
            for (int x = 0; x < field_.width(); ++x)
                field_.setPixelColor(x, y, ToQColor(PickerColourAt(picture_, x, y, field.width(), field.height())));
        rebuild_ = false;
    }
    QPainter painter(this);
    painter.drawImage(field.topLeft(), field_);
    painter.setPen(palette().color(QPalette::WindowText));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(field.adjusted(0, 0, -1, -1));
    painter.setBrush(ToQColor(background_));
    painter.drawRect(BackgroundSwatch());
    painter.setBrush(ToQColor(foreground_));
    painter.drawRect(ForegroundSwatch());
    const QRect arrow = ArrowArea().adjusted(5, 5, -5, -5);
    painter.drawLine(arrow.topLeft(), arrow.topRight());
    painter.drawLine(arrow.topRight(), arrow.bottomRight());
    painter.drawLine(arrow.topLeft(), arrow.topLeft() + QPoint(3, -3));
    painter.drawLine(arrow.topLeft(), arrow.topLeft() + QPoint(3, 3));
    painter.drawLine(arrow.bottomRight(), arrow.bottomRight() + QPoint(-3, -3));
    painter.drawLine(arrow.bottomRight(), arrow.bottomRight() + QPoint(3, -3));
}

void CColorPickerCtrl::PickAt(const QPoint& at, bool foreground)
{
    const QRect field = FieldRect();
    if (!field.contains(at))
        return;
    const COLORREF colour =
        PickerColourAt(picture_, at.x() - field.left(), at.y() - field.top(), field.width(), field.height());
    if (foreground)
        foreground_ = colour;
    else
        background_ = colour;
    update();
    if (onColourPicked)
        onColourPicked(foreground, colour);
}

void CColorPickerCtrl::ChooseSwatchColour(bool foreground)
{
    // Palette pictures keep to their own colours.
    if (ColourCount(picture_) != 0)
        return;
    COLORREF chosen = foreground ? foreground_ : background_;
    if (!RunColorDialog(this, chosen, chosen, ProcessToolSettings().customColors))
        return;
    if (foreground)
        foreground_ = chosen;
    else
        background_ = chosen;
    update();
    if (onColourPicked)
        onColourPicked(foreground, chosen);
}

void CColorPickerCtrl::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->position().toPoint();
    const bool left = event->button() == Qt::LeftButton;
    if (FieldRect().contains(at)) {
        if (left || event->button() == Qt::RightButton)
            PickAt(at, left);
    } else if (left && ArrowArea().contains(at)) {
        Exchange();
    } else if (left && ForegroundSwatch().contains(at)) {
        ChooseSwatchColour(true);
    } else if (left && BackgroundSwatch().contains(at)) {
        ChooseSwatchColour(false);
    }
}

void CColorPickerCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        PickAt(event->position().toPoint(), true);
    else if (event->buttons() & Qt::RightButton)
        PickAt(event->position().toPoint(), false);
}

void CColorPickerCtrl::mouseDoubleClickEvent(QMouseEvent*)
{
    if (ColourCount(picture_) != 0 && onEditPalette)
        onEditPalette();
}

// ---- Panel ---------------------------------------------------------------------------------------

namespace {

QSlider* NewSlider(QWidget* parent, int id)
{
    auto* slider = new QSlider(Qt::Horizontal, parent);
    slider->setRange(0, 100);
    SetDlgCtrlID(slider, id);
    return slider;
}

QSpinBox* NewEdit(QWidget* parent, int id)
{
    auto* edit = new QSpinBox(parent);
    edit->setRange(0, 100);
    SetDlgCtrlID(edit, id);
    return edit;
}

QLabel* NewLabel(QWidget* parent, int id, const char* text)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    SetDlgCtrlID(label, id);
    return label;
}

} // namespace

CColorOptionsDlg::CColorOptionsDlg(QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(2, 2, 2, 2);
    opacitySlider_ = NewSlider(this, kOpacitySlider);
    opacityEdit_ = NewEdit(this, kOpacityEdit);
    grid->addWidget(NewLabel(this, kOpacityLabel, "不透明度:"), 0, 0);
    grid->addWidget(opacitySlider_, 0, 1);
    grid->addWidget(opacityEdit_, 0, 2);
    blend_ = new QComboBox(this);
    SetDlgCtrlID(blend_, kBlendCombo);
    for (int i = 0; i < 14; ++i)
        blend_->addItem(QString::fromUtf8(BlendModeName(i)));
    grid->addWidget(NewLabel(this, kBlendLabel, "混合模式:"), 1, 0);
    grid->addWidget(blend_, 1, 1, 1, 2);
    auto* frame = new QGroupBox(this);
    SetDlgCtrlID(frame, kPickerFrame);
    auto* frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(3, 3, 3, 3);
    picker_ = new CColorPickerCtrl(frame);
    frameLayout->addWidget(picker_);
    grid->addWidget(frame, 2, 0, 1, 3);
    featherSlider_ = NewSlider(this, kFeatherSlider);
    featherEdit_ = NewEdit(this, kFeatherEdit);
    grid->addWidget(NewLabel(this, kFeatherLabel, "羽化:"), 3, 0);
    grid->addWidget(featherSlider_, 3, 1);
    grid->addWidget(featherEdit_, 3, 2);

    connect(opacitySlider_, &QSlider::valueChanged, opacityEdit_, &QSpinBox::setValue);
    connect(featherSlider_, &QSlider::valueChanged, featherEdit_, &QSpinBox::setValue);
    connect(opacityEdit_, &QSpinBox::valueChanged, this, [this](int value) {
        if (!initialised_ || !settings_)
            return;
        opacitySlider_->setValue(value);
        settings_->Opacity = value;
        if (onToolDisplayChanged)
            onToolDisplayChanged();
    });
    connect(featherEdit_, &QSpinBox::valueChanged, this, [this](int value) {
        if (!initialised_ || !settings_)
            return;
        featherSlider_->setValue(value);
        settings_->FeatherRadius = value;
    });
    connect(blend_, &QComboBox::activated, this, [this](int index) {
        if (!settings_)
            return;
        settings_->BlendMode = BlendModeFromListIndex(index);
        if (onToolDisplayChanged)
            onToolDisplayChanged();
    });
    picker_->onColourPicked = [this](bool foreground, COLORREF colour) {
        if (onColourPicked)
            onColourPicked(foreground, colour);
    };
    picker_->onEditPalette = [this] {
        if (onEditPalette)
            onEditPalette();
    };
    initialised_ = true;
}

void CColorOptionsDlg::SetSettings(ToolSettings* settings)
{
    settings_ = settings;
    UpdateControls();
}

void CColorOptionsDlg::UpdateControls()
{
    if (!settings_)
        return;
    const bool was = initialised_;
    initialised_ = false;
    opacityEdit_->setValue(std::clamp(settings_->Opacity, 0, 100));
    opacitySlider_->setValue(std::clamp(settings_->Opacity, 0, 100));
    featherEdit_->setValue(std::clamp(settings_->FeatherRadius, 0, 100));
    featherSlider_->setValue(std::clamp(settings_->FeatherRadius, 0, 100));
    const int index = ListIndexFromBlendMode(settings_->BlendMode);
    if (index >= 0)
        blend_->setCurrentIndex(index);
    initialised_ = was;
}

void CColorOptionsDlg::SetImage(const Dib* picture)
{
    picture_ = picture;
    const bool deep = picture && picture->header && (picture->IsDeep() || picture->header->biBitCount >= 48);
    picker_->parentWidget()->setVisible(!deep);
    if (deep)
        return;
    picker_->SetImage(picture);
    picker_->SetForeground(SnapColourToPicture(picture, picker_->Foreground()));
    picker_->SetBackground(SnapColourToPicture(picture, picker_->Background()));
}

void CColorOptionsDlg::SetPrimaryColor(COLORREF colour)
{
    picker_->SetForeground(SnapColourToPicture(picture_, colour));
}

void CColorOptionsDlg::SetSecondaryColor(COLORREF colour)
{
    picker_->SetBackground(SnapColourToPicture(picture_, colour));
}

void CColorOptionsDlg::EnableBlendControls(bool on)
{
    for (int id : {kBlendCombo, kOpacitySlider, kOpacityEdit, kBlendLabel, kOpacityLabel})
        EnableDlgItem(this, id, on);
}

void CColorOptionsDlg::EnableFeatherControls(bool on)
{
    for (int id : {kFeatherSlider, kFeatherEdit, kFeatherLabel})
        EnableDlgItem(this, id, on);
}

void CColorOptionsDlg::HideBlendMode()
{
    for (int id : {kBlendCombo, kBlendLabel})
        GetDlgItem(this, id)->hide();
}

void CColorOptionsDlg::HideFeather()
{
    for (int id : {kFeatherSlider, kFeatherEdit, kFeatherLabel})
        GetDlgItem(this, id)->hide();
}

void CColorOptionsDlg::HideOpacity()
{
    // The layout moves the picker up into the place the opacity leaves.
    for (int id : {kOpacitySlider, kOpacityEdit, kOpacityLabel})
        GetDlgItem(this, id)->hide();
}

#include "photoeditor/frame/NavigatorBar.h"

#include "editing/view/LayerView.h"
#include "imageview/MagnifierWindows.h"
#include "photoeditor/Utilities.h"
#include "photoeditor/frame/EditorResources.h"
#include "photoeditor/frame/FrameText.h"

#include <QLabel>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include <algorithm>
#include <cmath>

namespace {

// Notifications of the survey window.
enum : UINT {
    kSurveyScrollTo = 1046,
    kSurveyGetOrigin = 1050,
};

double LevelPercent(int index)
{
    const ZoomLevel& level = ZoomTableEntry(index);
    return 100.0 * level.numerator / level.denominator;
}

std::string NavigatorText(UINT id)
{
    return LoadTextWithTitle(EditorFrameResources(), id, 1024);
}

// The strip's buttons are as wide as the system drew them; the percentage takes the room its
// widest text (the largest zoom's) needs in its font, and never less than a button.
constexpr int kButtonWidth = 45;
constexpr int kTextRoom = 4;

QString ZoomPercentText(int level)
{
    return QString::asprintf(" %d%%", static_cast<int>(LevelPercent(level)));
}

int PercentWidth(const QLabel& label)
{
    return std::max(kButtonWidth, label.fontMetrics().horizontalAdvance(ZoomPercentText(kZoomLevels - 1)) + kTextRoom);
}

} // namespace

int ZoomLevelForPercent(double percent)
{
    if (percent < LevelPercent(0))
        return 0;
    for (int i = 0; i + 1 < kZoomLevels; ++i) {
        const double low = LevelPercent(i);
        const double high = LevelPercent(i + 1);
        if (low <= percent && percent <= high)
            return percent > (low + high) / 2 ? i + 1 : i;
    }
    return kZoomLevels - 1;
}

CSurveyWindowControls::CSurveyWindowControls(QWidget* parent) : QWidget(parent)
{
    setObjectName("SurveyControls");
    slider_ = new QSlider(Qt::Horizontal, this);
    slider_->setObjectName("ZoomSlider");
    slider_->setRange(0, kZoomLevels - 1);
    slider_->setToolTip(QString::fromStdString(NavigatorText(IDS_PE_TIP_ZOOM_SLIDER)));
    text_ = new QLabel(this);
    text_->setObjectName("ZoomPercent");
    fit_ = new QToolButton(this);
    fit_->setObjectName("FitButton");
    fit_->setIcon(style()->standardIcon(QStyle::SP_TitleBarMaxButton));
    fit_->setText(QString::fromStdString(NavigatorText(IDS_PE_FIT)));
    fit_->setToolTip(QString::fromStdString(NavigatorText(IDS_PE_TIP_FIT)));
    actual_ = new QToolButton(this);
    actual_->setObjectName("ActualSizeButton");
    actual_->setIcon(style()->standardIcon(QStyle::SP_TitleBarNormalButton));
    actual_->setText(QString::fromStdString(NavigatorText(IDS_PE_ACTUAL_SIZE_TEXT)));
    actual_->setToolTip(QString::fromStdString(NavigatorText(IDS_PE_TIP_ACTUAL_SIZE)));
    setFixedHeight(kHeight);
    slider_->setValue(kActualSizeZoom);
    WriteText();
    EnableControls(false);
    QObject::connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        WriteText();
        if (slider_->isSliderDown() || slider_->hasFocus())
            PostZoom(value, 0);
    });
    QObject::connect(slider_, &QSlider::sliderReleased, this, [this] { PostZoom(slider_->value(), 0); });
    QObject::connect(fit_, &QToolButton::clicked, this, [this] { PostZoom(0, 1); });
    QObject::connect(actual_, &QToolButton::clicked, this, [this] { PostZoom(0, 2); });
}

void CSurveyWindowControls::PostZoom(int index, int request)
{
    PostMessage(WindowHandle(window()), WM_PE_ZOOM_REQUEST, static_cast<WPARAM>(index), request);
}

void CSurveyWindowControls::WriteText()
{
    text_->setText(ZoomPercentText(slider_->value()));
}

void CSurveyWindowControls::SetZoomPercent(double percent)
{
    const QSignalBlocker quiet(slider_);
    slider_->setValue(ZoomLevelForPercent(percent));
    WriteText();
}

void CSurveyWindowControls::EnableControls(bool enable)
{
    for (QWidget* control : {static_cast<QWidget*>(slider_), static_cast<QWidget*>(text_), static_cast<QWidget*>(fit_),
                             static_cast<QWidget*>(actual_)})
        control->setEnabled(enable);
}

void CSurveyWindowControls::resizeEvent(QResizeEvent*)
{
    const int cx = width();
    const int top = height() - kHeight;
    const int buttons = cx - 2 * kButtonWidth;
    const int percent = PercentWidth(*text_);
    slider_->setGeometry(0, top, std::max(0, buttons - percent), kHeight);
    text_->setGeometry(buttons - percent, top, percent, kHeight);
    fit_->setGeometry(buttons, top, kButtonWidth, kHeight);
    actual_->setGeometry(cx - kButtonWidth, top, kButtonWidth, kHeight);
}

CSurveyBar::CSurveyBar(QWidget* parent) : QWidget(parent)
{
    setObjectName("NavigatorBar");
    setMinimumSize(160, 120 + CSurveyWindowControls::kHeight);
    survey_ = CreateSurveyWindow(this, true);
    controls_ = new CSurveyWindowControls(this);
    SendMessage(survey_, kOverviewExtraHeight, 0, CSurveyWindowControls::kHeight);
}

CSurveyBar::~CSurveyBar()
{
    if (survey_)
        DestroyWindow(survey_);
}

void CSurveyBar::SetView(CLayerView* view)
{
    view_ = view;
    Update();
}

void CSurveyBar::Layout()
{
    const int strip = CSurveyWindowControls::kHeight;
    if (QWidget* survey = WidgetFromHandle(survey_))
        survey->setGeometry(0, 0, width(), std::max(0, height() - strip));
    controls_->setGeometry(0, height() - strip, width(), strip);
}

void CSurveyBar::Update()
{
    const Dib* picture = view_ ? view_->GetDib() : nullptr;
    SendMessage(survey_, kOverviewPicture, 0, reinterpret_cast<LPARAM>(picture));
    SendMessage(survey_, kOverviewViewWindow, 0, reinterpret_cast<LPARAM>(WindowHandle(this)));
    controls_->EnableControls(picture != nullptr);
    if (QWidget* survey = WidgetFromHandle(survey_)) {
        Layout();
        survey->show();
        survey->update();
    }
    if (!picture)
        return;
    double zoom = view_->GetZoom();
    POINT origin = view_->GetScrollPosition();
    const RECT range = view_->GetScrollRange();
    POINT limits{range.right, range.bottom};
    SendMessage(survey_, kOverviewZoom, 0, reinterpret_cast<LPARAM>(&zoom));
    SendMessage(survey_, kOverviewOrigin, 0, reinterpret_cast<LPARAM>(&origin));
    SendMessage(survey_, kOverviewLimits, 0, reinterpret_cast<LPARAM>(&limits));
    controls_->SetZoomPercent(zoom * 100.0);
}

void CSurveyBar::resizeEvent(QResizeEvent*)
{
    Layout();
}

void CSurveyBar::showEvent(QShowEvent*)
{
    Update();
}

LRESULT CSurveyBar::WindowProc(Message& message)
{
    switch (message.message) {
    case kSurveyScrollTo:
        // Only the difference from where the view stands scrolls it.
        if (auto* point = reinterpret_cast<const POINT*>(message.lParam); point && view_) {
            const POINT now = view_->GetScrollPosition();
            if (point->x != now.x || point->y != now.y)
                view_->ScrollBy(point->x - now.x, point->y - now.y);
        }
        return 0;
    case kSurveyGetOrigin:
        if (auto* point = reinterpret_cast<POINT*>(message.lParam); point && view_)
            *point = view_->GetScrollPosition();
        return 0;
    default:
        return 0;
    }
}

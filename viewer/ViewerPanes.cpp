#include "viewer/ViewerPanes.h"

#include "core/OptionsViewer.h"
#include "core/ProgramHelp.h"
#include "imageview/ImageView.h"
#include "imageview/MagnifierWindows.h"
#include "imaging/Dib.h"
#include "platform/shell/Help.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/SystemLook.h"
#include "editing/widgets/HistogramCtrl.h"

#include <QApplication>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QSignalBlocker>
#include <QSlider>
#include <QWheelEvent>

#include <algorithm>
#include <cstdio>

// ---- What the panes share ----------------------------------------------------------------------

CViewerPaneBar::CViewerPaneBar(const QString& title, QWidget* parent, int helpTopic)
    : CLumvexDockingControlBar(title, parent), area_(new QWidget), helpTopic_(helpTopic)
{
    setWidget(area_);
    area_->installEventFilter(this);
}

void CViewerPaneBar::OpenHelp(int topic)
{
    shell::OpenHelpPage(HelpFolderOf(helpFile_), topic);
}

void CViewerPaneBar::keyReleaseEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_F1)
        OpenHelp(helpTopic_);
    CLumvexDockingControlBar::keyReleaseEvent(event);
}

// The wheel turns the viewer's pictures, pages or zoom wherever the pointer is over the pane.
void CViewerPaneBar::wheelEvent(QWheelEvent* event)
{
    if (QWidget* target = wheelTarget_.data()) {
        QWheelEvent copy(target->mapFromGlobal(event->globalPosition()), event->globalPosition(),
                         event->pixelDelta(), event->angleDelta(), event->buttons(), event->modifiers(),
                         event->phase(), event->inverted());
        QCoreApplication::sendEvent(target, &copy);
    }
    CLumvexDockingControlBar::wheelEvent(event);
}

// Every show lays the child windows out again for the pane's size.
void CViewerPaneBar::showEvent(QShowEvent* event)
{
    CLumvexDockingControlBar::showEvent(event);
    if (IsContentCreated())
        LayOut();
}

bool CViewerPaneBar::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == area_ && event->type() == QEvent::Resize && IsContentCreated())
        LayOut();
    return CLumvexDockingControlBar::eventFilter(watched, event);
}

// ---- Histogram -------------------------------------------------------------------------------

namespace {

struct Switch {
    int id;
    const char* text;
    int CViewerOptions::*option;
};
const Switch kSwitches[] = {
    {kHistogramRedBox, "R", &CViewerOptions::histRed},
    {kHistogramGreenBox, "G", &CViewerOptions::histGreen},
    {kHistogramBlueBox, "B", &CViewerOptions::histBlue},
    {kHistogramGreyBox, "L", &CViewerOptions::histGrey},
};
constexpr int kSwitchWidth = 40;

int ReadOption(const LockedSharedPtr<CViewerOptions>& options, int CViewerOptions::*member)
{
    if (options.IsEmpty())
        return 0;
    LockHolder<CViewerOptions> o(options);
    return o.Get()->*member;
}

void WriteOption(const LockedSharedPtr<CViewerOptions>& options, int CViewerOptions::*member, int value)
{
    if (options.IsEmpty())
        return;
    LockHolder<CViewerOptions> o(options);
    o.Get()->*member = value;
}

QFont GuiFont()
{
    LOGFONT font;
    GetDefaultGuiFont(&font);
    return FontFromLogFont(font);
}

} // namespace

int HistogramSelection(bool red, bool green, bool blue, bool grey)
{
    if (!grey && red && !green && !blue)
        return kHistogramRed;
    if (!grey && !red && green && !blue)
        return kHistogramGreen;
    if (!grey && !red && !green && blue)
        return kHistogramBlue;
    return kHistogramCombined;
}

CHistogramSettingsWnd::CHistogramSettingsWnd(QWidget* parent) : QWidget(parent)
{
    SetDlgCtrlID(this, kHistogramSwitchesId);
}

bool CHistogramSettingsWnd::InitControls(QWidget* graphWindow, HistogramCtrl* graph,
                                         const LockedSharedPtr<CViewerOptions>& options)
{
    graphWindow_ = graphWindow;
    graph_ = graph;
    options_ = options;
    for (const Switch& s : kSwitches) {
        QCheckBox* box = Box(s.id);
        if (!box) {
            box = new QCheckBox(QString::fromUtf8(s.text), this);
            SetDlgCtrlID(box, s.id);
            const int id = s.id;
            connect(box, &QCheckBox::clicked, this, [this, id] { OnBoxClicked(id); });
            box->show();
        }
        box->setFont(GuiFont());
        box->setChecked(ReadOption(options_, s.option) != 0);
    }
    PlaceControls();
    return true;
}

QCheckBox* CHistogramSettingsWnd::Box(int id) const
{
    return qobject_cast<QCheckBox*>(GetDlgItem(const_cast<CHistogramSettingsWnd*>(this), id));
}

void CHistogramSettingsWnd::UpdateDisplay()
{
    if (!graph_)
        return;
    const bool r = Box(kHistogramRedBox)->isChecked();
    const bool g = Box(kHistogramGreenBox)->isChecked();
    const bool b = Box(kHistogramBlueBox)->isChecked();
    const bool l = Box(kHistogramGreyBox)->isChecked();
    graph_->SetDisplay(HistogramSelection(r, g, b, l), r, g, b, l, nullptr, 1);
}

void CHistogramSettingsWnd::OnBoxClicked(int id)
{
    UpdateDisplay();
    for (const Switch& s : kSwitches)
        if (s.id == id)
            WriteOption(options_, s.option, Box(id)->isChecked() ? 1 : 0);
}

void CHistogramSettingsWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceControls();
}

void CHistogramSettingsWnd::PlaceControls()
{
    int x = 0;
    for (const Switch& s : kSwitches) {
        if (QCheckBox* box = Box(s.id))
            box->setGeometry(x, 0, s.id == kHistogramGreyBox ? width() : kSwitchWidth, CHistogramBar::kSwitchRowHeight);
        x += kSwitchWidth;
    }
}

void CHistogramSettingsWnd::paintEvent(QPaintEvent*)
{
    QPainter(this).fillRect(rect(), ToQColor(GetSysColor(COLOR_WINDOW)));
}

CHistogramBar::CHistogramBar(const QString& title, QWidget* parent)
    : CViewerPaneBar(title, parent, kHistogramPaneHelp)
{
}

void CHistogramBar::EnsureChildren()
{
    if (!graph_) {
        graph_ = new HistogramCtrl(Area());
        SetDlgCtrlID(graph_, kHistogramGraphId);
        graph_->EnableRangeSelection(false);
        graph_->show();
    }
    if (!switches_) {
        switches_ = new CHistogramSettingsWnd(Area());
        switches_->resize(Area()->width(), kSwitchRowHeight);
        switches_->show();
        switches_->InitControls(graph_, graph_, options_);
    }
}

void CHistogramBar::SetBitmap(HBITMAP bitmap)
{
    EnsureChildren();
    Dib wrapper;
    if (!bitmap || !wrapper.FromBitmapShared(bitmap, false)) {
        graph_->SetDib(nullptr);
        return;
    }
    graph_->SetDib(&wrapper);
    wrapper.Free();
}

void CHistogramBar::SetDib(const Dib* dib)
{
    EnsureChildren();
    graph_->SetDib(dib);
}

void CHistogramBar::LayOut()
{
    if (!graph_ || !switches_)
        return;
    const int w = Area()->width();
    const int h = Area()->height();
    graph_->setGeometry(0, 0, w, std::max(0, h - kSwitchRowHeight));
    switches_->setGeometry(0, h - kSwitchRowHeight, w, kSwitchRowHeight);
}

// Every show draws the stored channels as a combination; the first click on a switch narrows
// the selection to a single channel when only one is left.
void CHistogramBar::showEvent(QShowEvent* event)
{
    CViewerPaneBar::showEvent(event);
    if (!IsContentCreated() || !graph_)
        return;
    graph_->show();
    graph_->SetDisplay(kHistogramCombined, ReadOption(options_, &CViewerOptions::histRed),
                       ReadOption(options_, &CViewerOptions::histGreen), ReadOption(options_, &CViewerOptions::histBlue),
                       ReadOption(options_, &CViewerOptions::histGrey), nullptr, 1);
}

// ---- Magnifier -------------------------------------------------------------------------------

namespace {

constexpr int kPowerMin = 10;
constexpr int kPowerMax = 200;
constexpr int kDockedMagnifierSize = 300;

QLabel* NewLabel(QWidget* parent, int id, const char* text)
{
    auto* label = new QLabel(QString::fromUtf8(text), parent);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    SetDlgCtrlID(label, id);
    label->show();
    return label;
}

QCheckBox* NewBox(QWidget* parent, int id, const char* text)
{
    auto* box = new QCheckBox(QString::fromUtf8(text), parent);
    SetDlgCtrlID(box, id);
    box->show();
    return box;
}

} // namespace

CMagnifySettingsWnd::CMagnifySettingsWnd(QWidget* parent) : QWidget(parent)
{
    SetDlgCtrlID(this, kPaneSettingsRowId);
}

bool CMagnifySettingsWnd::InitControls(HWND magnifierWindow, const LockedSharedPtr<CViewerOptions>& options)
{
    magnifier_ = magnifierWindow;
    options_ = options;
    if (!slider_) {
        slider_ = new QSlider(Qt::Horizontal, this);
        SetDlgCtrlID(slider_, kMagnifyPowerSlider);
        slider_->show();
        connect(slider_, &QSlider::valueChanged, this, [this](int position) { OnSliderMoved(position); });
    }
    if (!title_)
        title_ = NewLabel(this, kMagnifyTitleText, kMagnifyTitle);
    if (!powerText_)
        powerText_ = NewLabel(this, kMagnifyPowerText, "");
    if (!smoothBox_) {
        smoothBox_ = NewBox(this, kMagnifySmoothBox, kMagnifySmoothText);
        connect(smoothBox_, &QCheckBox::clicked, this, [this] { OnSmoothClicked(); });
    }
    if (!fixedBox_) {
        fixedBox_ = NewBox(this, kMagnifyFixedBox, kMagnifyFixedText);
        connect(fixedBox_, &QCheckBox::clicked, this, [this] { OnFixedClicked(); });
    }
    {
        const QSignalBlocker quiet(slider_);
        slider_->setRange(kPowerMin, kPowerMax);
        slider_->setValue(ReadOption(options_, &CViewerOptions::magnifyingGlassPower));
    }
    SetPower(slider_->value() * 0.1);
    for (QWidget* control : {static_cast<QWidget*>(title_), static_cast<QWidget*>(powerText_),
                             static_cast<QWidget*>(smoothBox_), static_cast<QWidget*>(fixedBox_)})
        control->setFont(GuiFont());
    const bool smooth = ReadOption(options_, &CViewerOptions::magnifyingGlassSmoothing) != 0;
    smoothBox_->setChecked(smooth);
    SendMessage(magnifier_, kMagnifierQuality, 0, smooth ? 2 : 0);
    RepaintMagnifier();
    PlaceControls();
    return true;
}

void CMagnifySettingsWnd::RepaintMagnifier()
{
    if (QWidget* window = magnifier_ ? WidgetFromHandle(magnifier_) : nullptr)
        window->repaint();
}

void CMagnifySettingsWnd::SetPower(double power)
{
    SendMessage(magnifier_, kMagnifierMagnification, 0, reinterpret_cast<LPARAM>(&power));
    RepaintMagnifier();
    char text[32];
    std::snprintf(text, sizeof text, kMagnifyPowerFormat, power);
    powerText_->setText(QString::fromUtf8(text));
}

// A move of the slider by the user; the power commands move it quietly.
void CMagnifySettingsWnd::OnSliderMoved(int position)
{
    SetPower(position * 0.1);
    WriteOption(options_, &CViewerOptions::magnifyingGlassPower, position);
}

void CMagnifySettingsWnd::OnSmoothClicked()
{
    const bool smooth = smoothBox_->isChecked();
    SendMessage(magnifier_, kMagnifierQuality, 0, smooth ? 2 : 0);
    RepaintMagnifier();
    WriteOption(options_, &CViewerOptions::magnifyingGlassSmoothing, smooth ? 1 : 0);
}

void CMagnifySettingsWnd::OnFixedClicked()
{
    SendMessage(magnifier_, kMagnifierRelative, 0, fixedBox_->isChecked() ? 0 : 1);
    OnSmoothClicked();
}

void CMagnifySettingsWnd::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceControls();
}

void CMagnifySettingsWnd::PlaceControls()
{
    if (!slider_)
        return;
    const int w = width();
    const int b = height();
    slider_->setGeometry(0, b - 30, std::max(0, w - 125), 30);
    powerText_->setGeometry(w - 125, b - 30, 50, 30);
    smoothBox_->setGeometry(w - 75, b - 26, 75, 30);
    fixedBox_->setGeometry(w - 75, 0, 75, 30);
    title_->setGeometry(0, 0, w, 20);
}

CMagnifyBar::CMagnifyBar(const QString& title, QWidget* parent) : CViewerPaneBar(title, parent, kMagnifierPaneHelp) {}

void CMagnifyBar::CreateContent()
{
    HWND magnifier = nullptr;
    if (imageView_) {
        imageView_->SetMagnifierParent(Area());
        MagnifierSettings settings;
        settings.round = 0;
        settings.smooth = 1;
        settings.docked = 1;
        settings.magnification = 1.0;
        settings.size = kDockedMagnifierSize;
        imageView_->SetMagnifierSettings(settings);
        imageView_->EnableMagnifier(true);
        if (QWidget* window = imageView_->GetMagnifierWindow())
            magnifier = WindowHandle(window);
    }
    settings_ = new CMagnifySettingsWnd(Area());
    settings_->resize(Area()->width(), kSettingsHeight);
    settings_->show();
    settings_->InitControls(magnifier, options_);
}

void CMagnifyBar::Refresh()
{
    if (QWidget* window = imageView_ ? imageView_->GetMagnifierWindow() : nullptr)
        window->repaint();
}

void CMagnifyBar::StepPower(int step)
{
    if (!settings_)
        return;
    QSlider* slider = settings_->PowerSlider();
    const int position = slider->value() + step;
    if (position < kPowerMin || position > kPowerMax)
        return;
    {
        const QSignalBlocker quiet(slider);
        slider->setValue(position);
    }
    settings_->SetPower(position * 0.1);
}

void CMagnifyBar::PowerUp()
{
    StepPower(1);
}

void CMagnifyBar::PowerDown()
{
    StepPower(-1);
}

void CMagnifyBar::LayOut()
{
    QWidget* magnifier = imageView_ ? imageView_->GetMagnifierWindow() : nullptr;
    if (!settings_ || !magnifier)
        return;
    const int w = Area()->width();
    const int h = settings_->height();
    settings_->setGeometry(0, Area()->height() - h, w, h);
    SIZE size{w, std::max(0, Area()->height() - h)};
    const HWND handle = WindowHandle(magnifier);
    SendMessage(handle, kMagnifierSize, 0, reinterpret_cast<LPARAM>(&size));
    SendMessage(handle, kMagnifierRound, 0, 0);
    magnifier->setGeometry(0, 0, size.cx, size.cy);
}


// ---- Navigator -------------------------------------------------------------------------------

namespace {

constexpr int kZoomSliderMin = 1;
constexpr int kZoomSliderMax = 200;

} // namespace

CSurveyWindowControls::CSurveyWindowControls(QWidget* parent) : QWidget(parent)
{
    SetDlgCtrlID(this, kPaneSettingsRowId);
}

bool CSurveyWindowControls::InitControls(ZoomRequest zoomTo)
{
    zoomTo_ = std::move(zoomTo);
    if (!slider_) {
        slider_ = new QSlider(Qt::Horizontal, this);
        SetDlgCtrlID(slider_, kSurveyZoomSlider);
        slider_->show();
        connect(slider_, &QSlider::valueChanged, this, [this](int position) {
            RefreshText();
            if (zoomTo_)
                zoomTo_(position * 0.1);
        });
    }
    if (!text_)
        text_ = NewLabel(this, kSurveyZoomText, "");
    text_->setFont(GuiFont());
    {
        const QSignalBlocker quiet(slider_);
        slider_->setRange(kZoomSliderMin, kZoomSliderMax);
    }
    RefreshText();
    PlaceControls();
    return true;
}

void CSurveyWindowControls::RefreshText()
{
    text_->setText(QString::asprintf("%d%%", slider_->value() * 10));
}

void CSurveyWindowControls::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlaceControls();
}

void CSurveyWindowControls::PlaceControls()
{
    if (!slider_)
        return;
    const int w = width();
    const int b = height();
    slider_->setGeometry(0, b - 25, std::max(0, w - 40), 25);
    text_->setGeometry(w - 40, b - 25, 40, 25);
}

CSurveyBar::CSurveyBar(const QString& title, QWidget* parent) : CViewerPaneBar(title, parent, kNavigatorPaneHelp)
{
    QPalette palette = Area()->palette();
    palette.setColor(QPalette::Window, ToQColor(GetSysColor(COLOR_APPWORKSPACE)));
    Area()->setPalette(palette);
    Area()->setAutoFillBackground(true);
}

void CSurveyBar::SetWindows(ImageView* view, CSurveyWindowControls::ZoomRequest zoomTo)
{
    imageView_ = view;
    zoomTo_ = std::move(zoomTo);
}

void CSurveyBar::SetZoom(double percent)
{
    if (!zoomRow_)
        return;
    {
        const QSignalBlocker quiet(zoomRow_->ZoomSlider());
        zoomRow_->ZoomSlider()->setValue(static_cast<int>(percent * 0.1));
    }
    zoomRow_->RefreshText();
}

void CSurveyBar::ShowOverview()
{
    if (!zoomRow_ || !imageView_ || !imageView_->GetImage())
        return;
    imageView_->ShowOverviewWindow(kZoomRowHeight);
    LayOut();
}

void CSurveyBar::CreateContent()
{
    if (imageView_)
        imageView_->SetOverviewParent(Area());
    zoomRow_ = new CSurveyWindowControls(Area());
    zoomRow_->resize(Area()->width(), kZoomRowHeight);
    zoomRow_->show();
    zoomRow_->InitControls(zoomTo_);
}

void CSurveyBar::LayOut()
{
    if (!zoomRow_)
        return;
    const int w = Area()->width();
    const int h = zoomRow_->height();
    zoomRow_->setGeometry(0, Area()->height() - h, w, h);
    if (QWidget* overview = imageView_ ? imageView_->GetOverviewWindow() : nullptr)
        overview->setGeometry(0, 0, w, std::max(0, Area()->height() - h));
}

// The Thumbnail proportions page: the aspect of the file list's thumbnail cells, from a slider
// or two presets, with the ratio as a label and the cell's shape painted as a preview.

#include "options/OptionsPages.h"

#include "browser/filelist/DropShadow.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "options/OptionsResources.h"

#include <QEvent>
#include <QPainter>
#include <QSlider>

#include <cmath>
#include <cstdio>

namespace {

constexpr int kSlider = 3468;
constexpr int kThumbFrameId = 3472;
constexpr int kLabel = 3477;
constexpr int kCustom = 3475, kPortrait = 3476, kLandscape = 3474;
constexpr float kPortraitAspect = 1.25f;
constexpr float kLandscapeAspect = 0.75f;
// The preview is repainted this far around its frame (the shadow and the border).
constexpr int kPreviewMargin = 10;

const ControlHelpTopic kAppearanceHelp[] = {
    {kCustom, 861}, {kPortrait, 861}, {kLandscape, 861}, {kSlider, 862}, {kLabel, 862}};

// The canvas the preview is painted on; the page paints it through its event filter.
constexpr char kCanvasName[] = "ThumbAspectPreview";

} // namespace

std::pair<int, int> COptionsThumbnailAppearance::ApproximateRatio(float v)
{
    const int n = static_cast<int>(v);
    const float f = v - static_cast<float>(n);
    long long a = 0, b = 1, c = 1, d = 1;
    std::pair<long long, long long> result{c, d};
    for (int i = 0; i < 100; ++i) {
        const double upper = static_cast<double>(c) - static_cast<double>(d) * f;
        const double lower = static_cast<double>(b) * f - static_cast<double>(a);
        if (upper < 0.005 * static_cast<double>(d)) {
            result = {c, d};
            break;
        }
        if (lower < 0.005 * static_cast<double>(b)) {
            result = {a, b};
            break;
        }
        result = {c, d};
        if (i % 2 == 0) {
            const long long k = static_cast<long long>(lower / upper);
            const long long p = a + (k + 1) * c, q = b + (k + 1) * d;
            if (p > 65536 || q > 65536)
                break;
            a += k * c;
            b += k * d;
            c = p;
            d = q;
        } else {
            const long long k = static_cast<long long>(upper / lower);
            const long long p = (k + 1) * a + c, q = (k + 1) * b + d;
            if (p > 32768 || q > 65536)
                break;
            c = k * a + c;
            d = k * b + d;
            a = p;
            b = q;
        }
        result = {c, d};
    }
    return {static_cast<int>(result.first + n * result.second), static_cast<int>(result.second)};
}

std::string COptionsThumbnailAppearance::RatioText(float aspect)
{
    const float r = aspect <= 1.0f ? aspect : 2.0f - aspect;
    const auto [p, q] = ApproximateRatio(r);
    char text[32];
    if (aspect <= 1.0f)
        std::snprintf(text, sizeof text, "%d:%d", q, p);
    else
        std::snprintf(text, sizeof text, "%d:%d", p, q);
    return text;
}

QRect COptionsThumbnailAppearance::PreviewRect(const QRect& area, float aspect)
{
    const int side = area.width();
    const int width = aspect > 1.0f ? static_cast<int>((2.0f - aspect) * side) : side;
    const int height = aspect > 1.0f ? side : static_cast<int>(side * aspect);
    const int areaRight = area.left() + area.width();
    const int areaBottom = area.top() + area.height();
    const int left = (area.left() + areaRight) / 2 - width / 2 + 1;
    const int top = (area.top() + areaBottom) / 2 - height / 2 + 1;
    return {left, top, width, height};
}

COptionsThumbnailAppearance::COptionsThumbnailAppearance(QWidget* parent, COptions* options)
    : COptionsDlgTemplate(parent, options, IDD_OPTIONS_THUMBAPPEARANCE, IDS_OPT_THUMBAPPEARANCE)
{
    SetHelpTable({std::begin(kAppearanceHelp), std::end(kAppearanceHelp)});
    Commands().On(kPortrait, [this] { SetAspect(kPortraitAspect, true); });
    Commands().On(kLandscape, [this] { SetAspect(kLandscapeAspect, true); });
}

void COptionsThumbnailAppearance::PrepareControls()
{
    if (auto* slider = qobject_cast<QSlider*>(Item(kSlider))) {
        slider->setRange(50, 150);
        connect(slider, &QSlider::valueChanged, this, [this](int position) { OnSlider(position); });
    }
    if (QWidget* frame = Item(kThumbFrameId)) {
        frame->hide();
        auto* canvas = new QWidget(this);
        canvas->setObjectName(QString::fromLatin1(kCanvasName));
        canvas->setGeometry(frame->geometry().adjusted(-kPreviewMargin, -kPreviewMargin, kPreviewMargin,
                                                       kPreviewMargin));
        canvas->installEventFilter(this);
        canvas->show();
    }
}

void COptionsThumbnailAppearance::LoadPage()
{
    WithArea(Options()->GetThumbnailOptions(), [this](CThumbnailOptions& t) { initial_ = current_ = t.thumbAspect; });
    UpdatePreset();
}

void COptionsThumbnailAppearance::DoDataExchange(bool fromControls)
{
    ExchangeRadio(fromControls, {kCustom, kPortrait, kLandscape}, preset_);
    if (fromControls)
        return;
    if (auto* slider = qobject_cast<QSlider*>(Item(kSlider))) {
        const QSignalBlocker quiet(slider);
        slider->setValue(static_cast<int>(current_ * 100));
    }
    Refresh();
}

void COptionsThumbnailAppearance::OnSlider(int position)
{
    const float aspect = static_cast<float>(position * 0.01);
    if (aspect != current_) {
        current_ = aspect;
        UpdatePreset();
        Refresh();
    }
    ExchangeRadio(false, {kCustom, kPortrait, kLandscape}, preset_);
}

void COptionsThumbnailAppearance::SetAspect(float aspect, bool moveSlider)
{
    current_ = aspect;
    UpdatePreset();
    if (auto* slider = qobject_cast<QSlider*>(Item(kSlider)); slider && moveSlider) {
        const QSignalBlocker quiet(slider);
        slider->setValue(static_cast<int>(std::lround(aspect * 100)));
    }
    Refresh();
}

void COptionsThumbnailAppearance::UpdatePreset()
{
    if (std::fabs(current_ - kPortraitAspect) < 0.001f)
        preset_ = 1;
    else if (std::fabs(current_ - kLandscapeAspect) < 0.001f)
        preset_ = 2;
    else
        preset_ = 0;
}

void COptionsThumbnailAppearance::Refresh()
{
    SetDlgItemText(this, kLabel, RatioText(current_).c_str());
    if (QWidget* canvas = findChild<QWidget*>(QString::fromLatin1(kCanvasName)))
        canvas->update();
}

bool COptionsThumbnailAppearance::eventFilter(QObject* watched, QEvent* event)
{
    auto* canvas = qobject_cast<QWidget*>(watched);
    if (event->type() != QEvent::Paint || !canvas || canvas->objectName() != QLatin1String(kCanvasName))
        return COptionsDlgTemplate::eventFilter(watched, event);
    QImage buffer(canvas->size(), QImage::Format_ARGB32_Premultiplied);
    buffer.fill(palette().color(QPalette::Button));
    {
        QPainter painter(&buffer);
        const QRect area(kPreviewMargin, kPreviewMargin, canvas->width() - 2 * kPreviewMargin,
                         canvas->height() - 2 * kPreviewMargin);
        const QRect shape = PreviewRect(area, current_);
        const QRect outer = shape.adjusted(-2, -2, 2, 2);
        DeviceContext dc(painter);
        CDropShadow shadow;
        shadow.Draw(&dc, outer.left(), outer.top(), outer.left() + outer.width(), outer.top() + outer.height(), 4);
        const QColor frame = palette().color(QPalette::WindowText);
        painter.setPen(frame);
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(outer.adjusted(0, 0, -1, -1));
        const QRect inner = shape.adjusted(-1, -1, 1, 1);
        painter.fillRect(inner, palette().color(QPalette::Base));
        painter.drawRect(inner.adjusted(0, 0, -1, -1));
    }
    QPainter(canvas).drawImage(0, 0, buffer);
    return true;
}

void COptionsThumbnailAppearance::StorePage()
{
    if (current_ == initial_)
        return;
    const float aspect = current_;
    WithArea(Options()->GetThumbnailOptions(), [aspect](CThumbnailOptions& t) { t.thumbAspect = aspect; });
    SetModified();
}

void COptionsThumbnailAppearance::ResetPage()
{
    current_ = kLandscapeAspect;
    preset_ = 2;
}

// The template window's view: the rulers around the page, their margin, selection and guide
// marks, and the margin dragging on them.
#include "printlayout/composer/DesignerSettings.h"
#include "printlayout/composer/MainFrame.h"
#include "printlayout/composer/SettingsDialogs.h"
#include "printlayout/composer/TemplateWindow.h"
#include "printlayout/composer/ToolPalette.h"
#include "printlayout/engine/Managers.h"
#include "printlayout/engine/Page.h"
#include "printlayout/engine/Units.h"

#include <QContextMenuEvent>
#include <QCursor>
#include <QEvent>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace {

constexpr int kBandTop = 4;
constexpr int kBandBottom = 24;
// A page drawn smaller than this has no ruler band: its ticks would run together.
constexpr int kMinimumRulerLength = 150;

// Rounds half up, then truncates toward zero, as the tick positions are placed.
int Round(double v)
{
    return static_cast<int>(v + 0.5);
}

void DrawEdge(QPainter& p, const QRect& r, const QColor& topLeft, const QColor& bottomRight)
{
    p.setPen(topLeft);
    p.drawLine(r.left(), r.top(), r.right(), r.top());
    p.drawLine(r.left(), r.top(), r.left(), r.bottom());
    p.setPen(bottomRight);
    p.drawLine(r.left(), r.bottom(), r.right(), r.bottom());
    p.drawLine(r.right(), r.top(), r.right(), r.bottom());
}

} // namespace

CTemplateComposerView::CTemplateComposerView(QWidget* parent) : QWidget(parent)
{
    setMouseTracking(true);
    AddCommands();
}

CTemplateComposerView::~CTemplateComposerView()
{
    if (page_)
        GetGlobalPageManager()->Delete(page_);
}

void CTemplateComposerView::SetPage(CPage* page)
{
    page_ = page;
    if (page_) {
        page_->setParent(this);
        page_->installEventFilter(this);
        // The placement cursor follows the pointer over the page without a button held.
        page_->setMouseTracking(true);
        PlacePage();
        page_->show();
    }
}

bool CTemplateComposerView::RulersShown() const
{
    return page_ ? page_->GetLayoutSettings().showRulers != 0
                 : GetGlobalPageManager()->GetSettings().showRulers != 0;
}

void CTemplateComposerView::PlacePage()
{
    if (!page_)
        return;
    const int inset = RulersShown() ? kRulerSize : 0;
    page_->setGeometry(inset, inset, std::max(0, width() - inset), std::max(0, height() - inset));
}

void CTemplateComposerView::PageSized()
{
    if (!page_)
        return;
    PlacePage();
    page_->ViewHasSized(page_->width(), page_->height());
    page_->update();
    update();
}

void CTemplateComposerView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    PlacePage();
}

ToolPaletteBar* CTemplateComposerView::Palette() const
{
    auto* frame = dynamic_cast<CMainFrame*>(window());
    return frame ? frame->Palette() : nullptr;
}

bool CTemplateComposerView::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != page_)
        return QWidget::eventFilter(watched, event);
    if (event->type() == QEvent::Resize) {
        page_->ViewHasSized(page_->width(), page_->height());
        update();
    } else if (event->type() == QEvent::MouseMove) {
        if (auto* frame = dynamic_cast<CMainFrame*>(window()))
            frame->UpdatePositionPane();
        if (ToolPaletteBar* palette = Palette())
            palette->ShowPlacementCursor(*page_);
    } else if (event->type() == QEvent::MouseButtonPress) {
        // With a tool chosen in the palette a click on the page places it there; the pointer
        // leaves the click to the page.
        auto* mouse = static_cast<QMouseEvent*>(event);
        ToolPaletteBar* palette = Palette();
        if (palette && mouse->button() == Qt::LeftButton &&
            palette->PlaceChosenTool(*page_, mouse->position().toPoint(),
                                     (mouse->modifiers() & Qt::ControlModifier) != 0))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

double CTemplateComposerView::CursorPageX() const
{
    if (!page_)
        return 0.0;
    const QRect r = page_->GetPageDrawRect();
    const double width = page_->GetPageDim().GetWidth();
    const int x = page_->mapFromGlobal(QCursor::pos()).x() - r.left();
    return r.width() > 0 ? std::clamp(x * width / r.width(), 0.0, width) : 0.0;
}

double CTemplateComposerView::CursorPageY() const
{
    if (!page_)
        return 0.0;
    const QRect r = page_->GetPageDrawRect();
    const double height = page_->GetPageDim().GetHeight();
    const int y = page_->mapFromGlobal(QCursor::pos()).y() - r.top();
    return r.height() > 0 ? std::clamp(y * height / r.height(), 0.0, height) : 0.0;
}

QRect CTemplateComposerView::PageRect() const
{
    return page_ ? page_->GetPageDrawRect().translated(page_->pos()) : QRect();
}

QRect CTemplateComposerView::MarginRect() const
{
    if (!page_)
        return {};
    const QRect r = PageRect();
    const CMarginDim& m = page_->GetMargins();
    const double rw = page_->GetPixelToUnitWidthRatio(), rh = page_->GetPixelToUnitHeightRatio();
    const int left = Round(m.GetRealLeft() * rw), top = Round(m.GetRealTop() * rh);
    const int right = r.width() - Round(m.GetRealRight() * rw), bottom = r.height() - Round(m.GetRealBottom() * rh);
    return QRect(left, top, right - left, bottom - top);
}

// The bands end one pixel beyond the page so that a tick at the page's far edge shows.
QRect CTemplateComposerView::HorizontalBand() const
{
    const QRect r = PageRect();
    return QRect(r.left(), kBandTop, r.width() + 1, kBandBottom - kBandTop);
}

QRect CTemplateComposerView::VerticalBand() const
{
    const QRect r = PageRect();
    return QRect(kBandTop, r.top(), kBandBottom - kBandTop, r.height() + 1);
}

void CTemplateComposerView::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (RulersShown()) {
        const QColor face = palette().color(QPalette::Button);
        const QColor light = palette().color(QPalette::Light), dark = palette().color(QPalette::Dark);
        for (const QRect& strip : {QRect(kRulerSize, 0, width() - kRulerSize, kRulerSize),
                                   QRect(0, kRulerSize, kRulerSize, height() - kRulerSize),
                                   QRect(0, 0, kRulerSize, kRulerSize)}) {
            p.fillRect(strip, face);
            DrawEdge(p, strip, light, dark);
        }
        DrawRuler(&p, true);
        DrawRuler(&p, false);
    }
}

void CTemplateComposerView::DrawHorizontalRuler(QPainter* painter)
{
    if (painter) {
        DrawRuler(painter, true);
        return;
    }
    update(HorizontalBand());
}

void CTemplateComposerView::DrawVerticalRuler(QPainter* painter)
{
    if (painter) {
        DrawRuler(painter, false);
        return;
    }
    update(VerticalBand());
}

void CTemplateComposerView::DrawRuler(QPainter* target, bool horizontal)
{
    if (!RulersShown() || !page_)
        return;
    const QRect r = PageRect();
    if ((horizontal ? r.width() : r.height()) < kMinimumRulerLength)
        return;
    const QRect band = horizontal ? HorizontalBand() : VerticalBand();
    // Drawn off screen and copied in one step, so the guide can follow the pointer unflickering.
    QImage image(band.size(), QImage::Format_RGB32);
    DrawRulerImage(image, horizontal);
    target->drawImage(band.topLeft(), image);
}

void CTemplateComposerView::DrawRulerImage(QImage& image, bool horizontal)
{
    const QRect band = horizontal ? HorizontalBand() : VerticalBand();
    // Positions along the ruler and across it, in the image.
    const int length = horizontal ? image.width() : image.height();
    const int thick = horizontal ? image.height() : image.width();
    QPainter p(&image);
    p.fillRect(image.rect(), Qt::white);
    DrawEdge(p, image.rect(), palette().color(QPalette::Dark), palette().color(QPalette::Light));
    const auto line = [&](int along, int from, int to) {
        if (horizontal)
            p.drawLine(along, from, along, to);
        else
            p.drawLine(from, along, to, along);
    };
    const auto inside = [&](int along) { return along > 0 && along < length - 1; };

    const CPageDim& dim = page_->GetPageDim();
    const double ratio = horizontal ? page_->GetPixelToUnitWidthRatio() : page_->GetPixelToUnitHeightRatio();
    const double conv = GetUnitConversion(dim.GetUnitType());
    const engine::UnitRulerSteps steps = GetUnitRulerSteps(dim.GetUnitType());
    const CLayoutSettings& settings = page_->GetLayoutSettings();

    if (settings.showMargin == 1) {
        const QRect m = MarginRect();
        p.setPen(QPen(Qt::blue, 1, Qt::DotLine));
        const int marks[] = {horizontal ? m.left() : m.top(),
                             horizontal ? m.left() + m.width() : m.top() + m.height()};
        for (int at : marks)
            line(at, 1, thick - 2);
        if (!marker_.isNull()) {
            QLine guide = marker_.translated(-band.topLeft());
            const auto pull = [&](int v) { return v <= 0 ? 1 : v >= length ? length - 1 : v; };
            if (horizontal)
                guide.setLine(pull(guide.x1()), guide.y1(), pull(guide.x2()), guide.y2());
            else
                guide.setLine(guide.x1(), pull(guide.y1()), guide.x2(), pull(guide.y2()));
            if (image.rect().contains(guide.p1()) && image.rect().contains(guide.p2())) {
                p.setPen(QPen(QColor(64, 64, 64), 1, Qt::DotLine));
                p.drawLine(guide);
            }
        }
    }

    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    if (page_->FindSelectedToolsRect(x1, y1, x2, y2) && x2 - x1 > 0 && y2 - y1 > 0) {
        const double from = horizontal ? x1 : y1, to = horizontal ? x2 : y2;
        int a = Round(from * ratio), b = Round(to * ratio);
        if (a <= 0)
            a = 1;
        if (b >= length)
            b = length - 1;
        p.setPen(QPen(Qt::red, 1, Qt::DotLine));
        line(a, 1, thick - 2);
        line(b, 1, thick - 2);
    }

    p.setPen(Qt::black);
    p.setFont(QFontDatabase::systemFont(QFontDatabase::GeneralFont));
    const double extent = horizontal ? dim.GetWidth() : dim.GetHeight();
    const int majors = steps.major > 0 ? static_cast<int>(extent / steps.major) : 0;
    const double minorStep = steps.minor > 0 ? steps.major / steps.minor * conv * ratio : 0;
    const double subStep = steps.minor > 0 && steps.sub > 0 ? minorStep / steps.sub : 0;
    for (int t = 0; t <= majors; ++t) {
        const int a = Round(t * steps.major * conv * ratio);
        if (inside(a)) {
            line(a, thick / 2 + 4, thick - 2);
            const QRect label = horizontal ? QRect(a - 10, 1, 21, thick - 2) : QRect(1, a - 7, thick / 2 + 2, 18);
            p.drawText(label, Qt::AlignCenter, QString::number(t));
        }
        // Marks closer than 4 pixels would run together.
        if (minorStep + 0.5 <= 3.5)
            continue;
        for (int i = 0; i < steps.minor; ++i) {
            const int e = a + Round(i * minorStep);
            if (inside(e))
                line(e, thick * 3 / 4, thick - 2);
            if (subStep + 0.5 <= 3.5)
                continue;
            for (int j = 1; j < steps.sub; ++j) {
                const int s = e + Round(j * subStep);
                if (inside(s))
                    line(s, thick * 7 / 8, thick - 2);
            }
        }
    }
}

int CTemplateComposerView::HitHandle(QPoint point) const
{
    if (!page_)
        return 0;
    const QRect r = PageRect(), m = MarginRect();
    const bool inH = point.x() >= r.left() && point.x() < r.left() + r.width() && point.y() >= kBandTop &&
                     point.y() < kBandBottom;
    const bool inV = point.y() >= r.top() && point.y() < r.top() + r.height() && point.x() >= kBandTop &&
                     point.x() < kBandBottom;
    const auto near = [](int a, int b) { return std::abs(a - b) <= 1; };
    // The vertical ruler wins where both bands meet.
    if (inV) {
        if (near(point.y(), r.top() + m.top()))
            return 3;
        if (near(point.y(), r.top() + m.top() + m.height()))
            return 4;
    }
    if (inH) {
        if (near(point.x(), r.left() + m.left()))
            return 1;
        if (near(point.x(), r.left() + m.left() + m.width()))
            return 2;
    }
    return 0;
}

void CTemplateComposerView::mousePressEvent(QMouseEvent* event)
{
    if (page_) {
        page_->SetPageFocus(true);
        page_->update();
    }
    QWidget::mousePressEvent(event);
    if (!RulersShown() || event->button() != Qt::LeftButton)
        return;
    dragState_ = HitHandle(event->position().toPoint());
    if (dragState_)
        setCursor(dragState_ <= 2 ? Qt::SizeHorCursor : Qt::SizeVerCursor);
}

void CTemplateComposerView::mouseMoveEvent(QMouseEvent* event)
{
    if (!RulersShown() || !page_)
        return;
    const QPoint at = event->position().toPoint();
    const QRect h = HorizontalBand(), v = VerticalBand(), m = MarginRect();
    const int hRight = h.left() + h.width() - 1, vBottom = v.top() + v.height() - 1;
    switch (dragState_) {
    case 0: {
        const int handle = HitHandle(at);
        if (handle)
            setCursor(handle <= 2 ? Qt::SizeHorCursor : Qt::SizeVerCursor);
        else
            unsetCursor();
        marker_ = QLine();
        return;
    }
    case 1: {
        const int x = std::min(std::max(at.x(), h.left()), h.left() + m.left() + m.width() - 1);
        marker_ = QLine(x, kBandTop + 1, x, kBandBottom - 1);
        break;
    }
    case 2: {
        const int x = std::max(std::min(at.x(), hRight), h.left() + m.left() + 1);
        marker_ = QLine(x, kBandTop + 1, x, kBandBottom - 1);
        break;
    }
    case 3: {
        const int y = std::min(std::max(at.y(), v.top()), v.top() + m.top() + m.height() - 1);
        marker_ = QLine(kBandTop + 1, y, kBandBottom - 1, y);
        break;
    }
    case 4: {
        const int y = std::max(std::min(at.y(), vBottom), v.top() + m.top() + 1);
        marker_ = QLine(kBandTop + 1, y, kBandBottom - 1, y);
        break;
    }
    }
    if (dragState_ <= 2)
        DrawHorizontalRuler();
    else
        DrawVerticalRuler();
}

void CTemplateComposerView::mouseReleaseEvent(QMouseEvent* event)
{
    QWidget::mouseReleaseEvent(event);
    if (dragState_ == 0)
        return;
    ReleaseMargin();
    marker_ = QLine();
    dragState_ = 0;
    unsetCursor();
    update();
}

void CTemplateComposerView::ReleaseMargin()
{
    if (!page_)
        return;
    const QRect r = PageRect();
    // A press and release without a move leaves no guide: nothing changes then.
    const int distance = dragState_ <= 2 ? marker_.x1() - r.left() : marker_.y1() - r.top();
    const CLayoutSettings& settings = page_->GetLayoutSettings();
    const bool useMargin = frameSettings_ && frameSettings_->useMargin == 1;
    if (marker_.isNull() || distance < 0 || (!useMargin && settings.showMargin != 1))
        return;
    CMarginDim margins = page_->GetMargins();
    const CPageDim& dim = page_->GetPageDim();
    const double w = page_->GetUnitToPixelWidthRatio(), hr = page_->GetUnitToPixelHeightRatio();
    switch (dragState_) {
    case 1:
        margins.SetRealLeft(distance * w);
        break;
    case 2:
        margins.SetRealRight(dim.GetRealWidth() - distance * w);
        break;
    case 3:
        margins.SetRealTop(distance * hr);
        break;
    case 4:
        margins.SetRealBottom(dim.GetRealHeight() - distance * hr);
        break;
    }
    page_->SetMargins(margins);
    page_->PageHasChanged(1);
}

void CTemplateComposerView::contextMenuEvent(QContextMenuEvent* event)
{
    const bool useMargin = frameSettings_ && frameSettings_->useMargin == 1;
    if (!RulersShown() || !useMargin || !page_)
        return;
    const QRect r = PageRect();
    const QPoint at = event->pos();
    const bool inH = at.x() >= r.left() && at.x() < r.left() + r.width() && at.y() >= kBandTop && at.y() < kBandBottom;
    const bool inV = at.y() >= r.top() && at.y() < r.top() + r.height() && at.x() >= kBandTop && at.x() < kBandBottom;
    if (inH || inV)
        EditMargins();
}

void CTemplateComposerView::EditMargins()
{
    if (!page_)
        return;
    MarginDialog dialog(*page_, this);
    if (dialog.DoModal() != IDOK)
        return;
    if (frameSettings_)
        frameSettings_->customMargin = 1;
    page_->PageHasChanged(1);
    update();
}

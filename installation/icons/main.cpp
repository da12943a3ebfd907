// Draws the suite's icons for the desktop's icon theme:
//
//   lumvex-icons <folder>
//
// writes <folder>/<size>x<size>/apps/<name>.png for every size the hicolor theme lists for
// application icons, and the project files' type icon in .../mimetypes. The designs are drawn
// shapes (no text), so no font or display is needed.

#include <QColor>
#include <QDir>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cstdio>
#include <functional>

namespace {

constexpr int kSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

// The rounded tile every icon stands on, in two shades of its colour.
void Tile(QPainter& p, QColor colour)
{
    QLinearGradient fill(0, 0, 0, 1);
    fill.setCoordinateMode(QGradient::ObjectMode);
    fill.setColorAt(0, colour.lighter(125));
    fill.setColorAt(1, colour.darker(115));
    QPainterPath tile;
    tile.addRoundedRect(QRectF(0.06, 0.06, 0.88, 0.88), 0.18, 0.18);
    p.setPen(QPen(colour.darker(160), 0.02));
    p.setBrush(fill);
    p.drawPath(tile);
}

// A photograph: a white-edged print with a sky, a sun and two hills.
void Photo(QPainter& p, QRectF r, double tilt)
{
    p.save();
    p.translate(r.center());
    p.rotate(tilt);
    p.translate(-r.center());
    p.setPen(QPen(QColor(60, 60, 60, 160), 0.012));
    p.setBrush(Qt::white);
    p.drawRect(r);
    const QRectF picture = r.adjusted(r.width() * 0.08, r.height() * 0.08, -r.width() * 0.08, -r.height() * 0.08);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 180, 235));
    p.drawRect(picture);
    p.setBrush(QColor(255, 205, 60));
    const double sun = picture.width() * 0.16;
    p.drawEllipse(QPointF(picture.right() - sun * 1.6, picture.top() + sun * 1.6), sun, sun);
    QPainterPath hills;
    hills.moveTo(picture.bottomLeft());
    hills.lineTo(picture.left(), picture.bottom() - picture.height() * 0.25);
    hills.lineTo(picture.left() + picture.width() * 0.35, picture.top() + picture.height() * 0.45);
    hills.lineTo(picture.left() + picture.width() * 0.6, picture.bottom() - picture.height() * 0.3);
    hills.lineTo(picture.left() + picture.width() * 0.75, picture.bottom() - picture.height() * 0.45);
    hills.lineTo(picture.right(), picture.bottom() - picture.height() * 0.2);
    hills.lineTo(picture.bottomRight());
    hills.closeSubpath();
    p.setBrush(QColor(70, 150, 80));
    p.drawPath(hills);
    p.restore();
}

// A sheet of paper with a folded corner.
QRectF Sheet(QPainter& p, QRectF r)
{
    const double fold = r.width() * 0.22;
    QPainterPath sheet;
    sheet.moveTo(r.topLeft());
    sheet.lineTo(r.right() - fold, r.top());
    sheet.lineTo(r.right(), r.top() + fold);
    sheet.lineTo(r.bottomRight());
    sheet.lineTo(r.bottomLeft());
    sheet.closeSubpath();
    p.setPen(QPen(QColor(70, 70, 70), 0.015));
    p.setBrush(QColor(250, 250, 246));
    p.drawPath(sheet);
    p.setBrush(QColor(215, 215, 205));
    QPainterPath corner;
    corner.moveTo(r.right() - fold, r.top());
    corner.lineTo(r.right() - fold, r.top() + fold);
    corner.lineTo(r.right(), r.top() + fold);
    corner.closeSubpath();
    p.drawPath(corner);
    return r.adjusted(r.width() * 0.12, r.height() * 0.12, -r.width() * 0.12, -r.height() * 0.1);
}

void Browser(QPainter& p)
{
    Tile(p, QColor(40, 100, 180));
    Photo(p, QRectF(0.16, 0.26, 0.5, 0.4), -8);
    Photo(p, QRectF(0.34, 0.36, 0.5, 0.4), 6);
}

void Editor(QPainter& p)
{
    Tile(p, QColor(215, 110, 30));
    Photo(p, QRectF(0.16, 0.2, 0.62, 0.5), 0);
    // A brush across the picture's corner.
    p.save();
    p.translate(0.6, 0.66);
    p.rotate(-45);
    p.setPen(QPen(QColor(60, 40, 20), 0.015));
    p.setBrush(QColor(150, 95, 45));
    p.drawRoundedRect(QRectF(-0.04, -0.02, 0.34, 0.08), 0.03, 0.03);
    p.setBrush(QColor(190, 190, 200));
    p.drawRect(QRectF(-0.1, -0.03, 0.07, 0.1));
    p.setBrush(QColor(200, 40, 40));
    QPainterPath tip;
    tip.moveTo(-0.1, -0.03);
    tip.quadTo(-0.22, 0.02, -0.1, 0.07);
    tip.closeSubpath();
    p.drawPath(tip);
    p.restore();
}

void Composer(QPainter& p)
{
    Tile(p, QColor(40, 140, 90));
    const QRectF inner = Sheet(p, QRectF(0.24, 0.16, 0.52, 0.68));
    Photo(p, QRectF(inner.left(), inner.top() + 0.04, inner.width() * 0.78, inner.height() * 0.45), 0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 90, 90));
    for (int line = 0; line < 3; ++line)
        p.drawRect(QRectF(inner.left(), inner.top() + inner.height() * (0.62 + 0.13 * line),
                          inner.width() * (line == 2 ? 0.55 : 0.9), inner.height() * 0.06));
}

void Layout(QPainter& p)
{
    Tile(p, QColor(110, 60, 160));
    Sheet(p, QRectF(0.32, 0.14, 0.46, 0.6));
    const QRectF inner = Sheet(p, QRectF(0.2, 0.26, 0.46, 0.6));
    p.setPen(Qt::NoPen);
    const QColor blocks[] = {QColor(120, 180, 235), QColor(255, 205, 60), QColor(70, 150, 80), QColor(200, 80, 80)};
    for (int i = 0; i < 4; ++i) {
        const double w = inner.width() * 0.45, h = inner.height() * 0.4;
        p.setBrush(blocks[i]);
        p.drawRect(
            QRectF(inner.left() + (i % 2) * inner.width() * 0.52, inner.top() + (i / 2) * inner.height() * 0.48, w, h));
    }
}

// The project file: the print-layout program's pages on a plain sheet.
void Project(QPainter& p)
{
    const QRectF inner = Sheet(p, QRectF(0.2, 0.08, 0.6, 0.84));
    Photo(p, QRectF(inner.left(), inner.top(), inner.width(), inner.height() * 0.55), 0);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(110, 60, 160));
    p.drawRect(QRectF(inner.left(), inner.top() + inner.height() * 0.68, inner.width(), inner.height() * 0.12));
}

bool Write(const QString& folder, const QString& kind, const QString& name, const std::function<void(QPainter&)>& draw)
{
    for (const int size : kSizes) {
        QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.scale(size, size);
        draw(painter);
        painter.end();
        const QString target = QStringLiteral("%1/%2x%2/%3").arg(folder).arg(size).arg(kind);
        if (!QDir().mkpath(target) || !image.save(target + "/" + name + ".png", "PNG"))
            return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: lumvex-icons <folder>\n");
        return 1;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    const bool written =
        Write(folder, "apps", "lumvex7", Browser) && Write(folder, "apps", "qorphotoeditor3", Editor) &&
        Write(folder, "apps", "templatecomposer", Composer) && Write(folder, "apps", "tessaline", Layout) &&
        Write(folder, "mimetypes", "application-x-plp", Project);
    if (!written)
        std::fprintf(stderr, "lumvex-icons: the icons could not be written in %s\n", argv[1]);
    return written ? 0 : 1;
}

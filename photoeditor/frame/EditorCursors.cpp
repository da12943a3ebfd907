#include "photoeditor/frame/EditorCursors.h"

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace {

// The glyph a program cursor shows beside its cross, and the mark of its Shift (add) or Ctrl
// (take away) variant.
enum class Glyph { OpenHand, ClosedHand, Dot, Square, Rectangle, Lasso, Ellipse, Triangle, Diamond, Ring, Bar };
enum class Mark { None, Plus, Minus };

struct CursorSource {
    UINT resource; // 0: the system's shape
    Qt::CursorShape shape;
    Glyph glyph;
    Mark mark;
};

constexpr CursorSource kSources[kEditorCursorCount] = {
    {0, Qt::ArrowCursor, Glyph::Dot, Mark::None},
    {2121, Qt::BitmapCursor, Glyph::OpenHand, Mark::None},
    {2122, Qt::BitmapCursor, Glyph::ClosedHand, Mark::None},
    {2073, Qt::BitmapCursor, Glyph::Dot, Mark::None},
    {2073, Qt::BitmapCursor, Glyph::Dot, Mark::None},
    {0, Qt::SizeHorCursor, Glyph::Dot, Mark::None},
    {0, Qt::SizeVerCursor, Glyph::Dot, Mark::None},
    {0, Qt::SizeFDiagCursor, Glyph::Dot, Mark::None},
    {0, Qt::SizeBDiagCursor, Glyph::Dot, Mark::None},
    {0, Qt::SizeAllCursor, Glyph::Dot, Mark::None},
    {2152, Qt::BitmapCursor, Glyph::Triangle, Mark::None},
    {2214, Qt::BitmapCursor, Glyph::Diamond, Mark::None},
    {2111, Qt::BitmapCursor, Glyph::Square, Mark::None},
    {2114, Qt::BitmapCursor, Glyph::Ring, Mark::None},
    {2164, Qt::BitmapCursor, Glyph::Rectangle, Mark::None},
    {2165, Qt::BitmapCursor, Glyph::Rectangle, Mark::Plus},
    {2166, Qt::BitmapCursor, Glyph::Rectangle, Mark::Minus},
    {2542, Qt::BitmapCursor, Glyph::Ellipse, Mark::None},
    {2541, Qt::BitmapCursor, Glyph::Ellipse, Mark::Plus},
    {2540, Qt::BitmapCursor, Glyph::Ellipse, Mark::Minus},
    {2118, Qt::BitmapCursor, Glyph::Lasso, Mark::None},
    {2119, Qt::BitmapCursor, Glyph::Lasso, Mark::Plus},
    {2120, Qt::BitmapCursor, Glyph::Lasso, Mark::Minus},
    {2134, Qt::BitmapCursor, Glyph::Bar, Mark::None},
    {2075, Qt::BitmapCursor, Glyph::Dot, Mark::Plus},
    {2254, Qt::BitmapCursor, Glyph::Ring, Mark::Plus},
};

constexpr int kSize = 32;
constexpr int kCentre = 10; // the hot spot of the cross cursors

// Lines drawn twice, wide in white and thin in black, so that they show on any picture.
void Stroke(QPainter& painter, const QPainterPath& path)
{
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
    painter.setPen(QPen(Qt::black, 1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.drawPath(path);
}

QPainterPath HandPath(bool closed)
{
    QPainterPath hand;
    hand.addRoundedRect(QRectF(8, 14, 14, 12), 4, 4);
    const int fingerTop = closed ? 11 : 5;
    for (int i = 0; i < 4; ++i)
        hand.addRoundedRect(QRectF(8.5 + i * 3.5, fingerTop, 3, 14 - fingerTop + 2), 1.5, 1.5);
    hand.addRoundedRect(QRectF(4, closed ? 17 : 15, 6, 3), 1.5, 1.5); // the thumb
    return hand;
}

QPainterPath GlyphPath(Glyph glyph)
{
    QPainterPath path;
    const QRectF box(17, 17, 12, 10);
    switch (glyph) {
    case Glyph::Dot:
        path.addEllipse(QPointF(kCentre, kCentre), 1, 1);
        break;
    case Glyph::Square:
        path.addRect(QRectF(18, 18, 9, 9));
        break;
    case Glyph::Rectangle:
        path.addRect(box);
        break;
    case Glyph::Ellipse:
        path.addEllipse(box);
        break;
    case Glyph::Ring:
        path.addEllipse(QRectF(19, 19, 8, 8));
        break;
    case Glyph::Triangle:
        path.moveTo(22, 17);
        path.lineTo(28, 27);
        path.lineTo(16, 27);
        path.closeSubpath();
        break;
    case Glyph::Diamond:
        path.moveTo(22, 16);
        path.lineTo(28, 22);
        path.lineTo(22, 28);
        path.lineTo(16, 22);
        path.closeSubpath();
        break;
    case Glyph::Lasso:
        path.moveTo(18, 20);
        path.cubicTo(20, 14, 30, 16, 28, 22);
        path.cubicTo(26, 27, 18, 26, 20, 22);
        break;
    case Glyph::Bar:
        path.addRect(QRectF(17, 21, 12, 3));
        break;
    default:
        break;
    }
    return path;
}

QCursor ProgramCursor(const CursorSource& source)
{
    QImage image(kSize, kSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    if (source.glyph == Glyph::OpenHand || source.glyph == Glyph::ClosedHand) {
        Stroke(painter, HandPath(source.glyph == Glyph::ClosedHand));
        painter.end();
        return QCursor(QPixmap::fromImage(image), 15, 15);
    }
    QPainterPath cross;
    cross.moveTo(kCentre, 1);
    cross.lineTo(kCentre, kCentre - 3);
    cross.moveTo(kCentre, kCentre + 3);
    cross.lineTo(kCentre, 2 * kCentre - 1);
    cross.moveTo(1, kCentre);
    cross.lineTo(kCentre - 3, kCentre);
    cross.moveTo(kCentre + 3, kCentre);
    cross.lineTo(2 * kCentre - 1, kCentre);
    Stroke(painter, cross);
    Stroke(painter, GlyphPath(source.glyph));
    if (source.mark != Mark::None) {
        QPainterPath mark;
        mark.moveTo(24, 4);
        mark.lineTo(30, 4);
        if (source.mark == Mark::Plus) {
            mark.moveTo(27, 1);
            mark.lineTo(27, 7);
        }
        Stroke(painter, mark);
    }
    painter.end();
    return QCursor(QPixmap::fromImage(image), kCentre, kCentre);
}

} // namespace

EditorCursors::EditorCursors()
{
    for (int i = 0; i < kEditorCursorCount; ++i) {
        const CursorSource& source = kSources[i];
        cursors_[static_cast<std::size_t>(i)] = source.resource ? ProgramCursor(source) : QCursor(source.shape);
    }
}

UINT EditorCursors::ResourceAt(int index)
{
    return index >= 0 && index < kEditorCursorCount ? kSources[index].resource : 0;
}

int EditorCursors::IndexOf(UINT resource)
{
    for (int i = 0; i < kEditorCursorCount; ++i)
        if (resource != 0 && kSources[i].resource == resource)
            return i;
    return 0;
}

const QCursor& EditorCursors::Program(UINT id) const
{
    return At(IndexOf(id));
}

int ChooseToolCursorIndex(const PointerState& state)
{
    const bool button = state.flags & MK_LBUTTON_FLAG;
    const bool shift = state.flags & MK_SHIFT_FLAG;
    const bool control = state.flags & MK_CONTROL_FLAG;
    if (state.selectionShown && state.overSelection && !button && !shift && !control)
        return kMoveCursor;
    if (state.brushOutline && !state.buttonHeld)
        return -1; // the outline shows the brush
    auto selecting = [&](UINT plain, UINT add, UINT remove) {
        if (button)
            return EditorCursors::IndexOf(plain);
        return EditorCursors::IndexOf(shift ? add : control ? remove : plain);
    };
    switch (state.mode) {
    case 0:
        switch (state.subMode) {
        case 1:
            return EditorCursors::IndexOf(2114);
        case 3:
        case 9:
            return EditorCursors::IndexOf(2075);
        case 4:
            return EditorCursors::IndexOf(2111);
        case 7:
            return EditorCursors::IndexOf(2134);
        case 10:
            return EditorCursors::IndexOf(2254);
        default:
            return 0;
        }
    case 1:
        if (!state.canScroll)
            return 0;
        return EditorCursors::IndexOf(state.dragging ? 2122 : 2121);
    case 3:
        return selecting(2164, 2165, 2166);
    case 4:
        return selecting(2118, 2119, 2120);
    case 8:
        return selecting(2542, 2541, 2540);
    default:
        return 0;
    }
}

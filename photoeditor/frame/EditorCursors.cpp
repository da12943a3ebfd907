#include "photoeditor/frame/EditorCursors.h"

namespace {

struct CursorSource {
    UINT resource; // 0: the system's shape
    Qt::CursorShape shape;
};

// The program's cursors stand on the nearest desktop shapes until their pictures are drawn:
// the hands for scrolling, the cross for the tools that point at one pixel.
constexpr CursorSource kSources[kEditorCursorCount] = {
    {0, Qt::ArrowCursor},         {2121, Qt::OpenHandCursor},   {2122, Qt::ClosedHandCursor},
    {2073, Qt::CrossCursor},      {2073, Qt::CrossCursor},      {0, Qt::SizeHorCursor},
    {0, Qt::SizeVerCursor},       {0, Qt::SizeFDiagCursor},     {0, Qt::SizeBDiagCursor},
    {0, Qt::SizeAllCursor},       {2152, Qt::CrossCursor},      {2214, Qt::CrossCursor},
    {2111, Qt::CrossCursor},      {2114, Qt::CrossCursor},      {2164, Qt::CrossCursor},
    {2165, Qt::CrossCursor},      {2166, Qt::CrossCursor},      {2542, Qt::CrossCursor},
    {2541, Qt::CrossCursor},      {2540, Qt::CrossCursor},      {2118, Qt::CrossCursor},
    {2119, Qt::CrossCursor},      {2120, Qt::CrossCursor},      {2134, Qt::CrossCursor},
    {2075, Qt::CrossCursor},      {2254, Qt::CrossCursor},
};

} // namespace

EditorCursors::EditorCursors()
{
    for (int i = 0; i < kEditorCursorCount; ++i)
        cursors_[static_cast<std::size_t>(i)] = QCursor(kSources[i].shape);
}

UINT EditorCursors::ResourceAt(int index)
{
    return index >= 0 && index < kEditorCursorCount ? kSources[index].resource : 0;
}

const QCursor& EditorCursors::Program(UINT id) const
{
    for (int i = 0; i < kEditorCursorCount; ++i)
        if (id != 0 && kSources[i].resource == id)
            return At(i);
    return At(0);
}

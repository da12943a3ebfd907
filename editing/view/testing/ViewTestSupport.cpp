#include "editing/view/testing/ViewTestSupport.h"

namespace viewtest {

Bgr Grey(int x, int y)
{
    const BYTE v = static_cast<BYTE>((x * 7 + y * 3) & 0xFF);
    return Bgr{v, v, v};
}

OwnedDib MakePicture(int width, int height, const std::function<Bgr(int, int)>& colour)
{
    OwnedDib dib(NewDib(width, height, 24), DeleteDib);
    for (int y = 0; y < height; ++y) {
        BYTE* row = dib->Row(y);
        for (int x = 0; x < width; ++x) {
            const Bgr c = colour(x, y);
            row[3 * x] = c.b;
            row[3 * x + 1] = c.g;
            row[3 * x + 2] = c.r;
        }
    }
    return dib;
}

bool ShowAtClientSize(CLayerView& view, int width, int height)
{
    view.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view.resize(width + 2 * view.frameWidth(), height + 2 * view.frameWidth());
    view.show();
    return uitest::RunUntil([&] { return view.ClientWidth() == width; });
}

} // namespace viewtest

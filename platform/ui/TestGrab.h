#pragma once
// For tests of windows: what a grabbed window shows, and the grab kept as a picture file so
// that a failure can be looked at. Include it only from tests (it uses GoogleTest).
//
// Threads: the user-interface thread.

#include "platform/ui/TestHarness.h"

#include <QImage>
#include <QRect>
#include <QString>
#include <QWidget>

#include <gtest/gtest.h>

#include <cstddef>
#include <set>
#include <string>

namespace uitest {

// Grab's image, also saved at the path (beside the test's files).
inline QImage GrabKept(QWidget* window, const std::string& path)
{
    const QImage shot = Grab(window);
    EXPECT_TRUE(shot.save(QString::fromStdString(path))) << path;
    return shot;
}

// The distinct colours inside a rectangle of a grabbed image, every step-th pixel each way:
// more than one where something is drawn on a plain ground.
inline std::size_t DistinctColours(const QImage& image, const QRect& rect, int step = 1)
{
    std::set<QRgb> colours;
    const QRect r = rect.intersected(image.rect());
    for (int y = r.top(); y <= r.bottom(); y += step)
        for (int x = r.left(); x <= r.right(); x += step)
            colours.insert(image.pixel(x, y));
    return colours.size();
}

} // namespace uitest

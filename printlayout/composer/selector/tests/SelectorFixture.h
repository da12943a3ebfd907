#pragma once
// The standard picture plug-in loaded once per test process, pictures written on the fly and
// an event pump for the chooser's posted answers.

#include "platform/ui/TestHarness.h"
#include "plugins/host/PlugInManager.h"
#include "testsupport/TempDir.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QImage>

#include <functional>
#include <string>

namespace selectortest {

inline PlugInManager& PlugIns()
{
    static PlugInManager* manager = [] {
        uitest::TestApplication();
        auto* m = new PlugInManager;
        PlugInHostRecord host;
        host.companyName = "Qor Systems";
        host.productName = "Vellumor";
        host.flag = 1;
        m->Init(host);
        m->BeginUnattended();
        m->ScanFolders(12);
        m->LoadPlugInByName("IDE_QORStd.zpm");
        return m;
    }();
    return *manager;
}

inline bool PumpUntil(const std::function<bool()>& done)
{
    QDeadlineTimer deadline(20000);
    while (!done() && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    return done();
}

// A PNG of the size, filled with one colour.
inline bool WritePicture(const std::string& path, int width, int height, QRgb colour = 0xff3060a0)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image.save(QString::fromStdString(path), "PNG");
}

} // namespace selectortest

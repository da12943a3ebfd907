// LumvexShare, the photo-sharing web server: publishes the shared folders and categories of the
// catalogue at DB-Path. "-normal" is the program mode the main program starts; a service manager
// starts it without. "--register" writes the program's locations into the settings and ends.

#include "sharing/PhotoServerSettings.h"
#include "sharing/server/ShareProgram.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include <unistd.h>

namespace {

ShareProgram* g_program = nullptr;

// The default header and background pictures of the pages, in the server's "images" folder.
bool WriteDefaultImages(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return false;
    QImage header(800, 100, QImage::Format_RGB32);
    QPainter painter(&header);
    QLinearGradient gradient(0, 0, 800, 0);
    gradient.setColorAt(0, QColor(0x20, 0x40, 0x70));
    gradient.setColorAt(1, QColor(0x70, 0x90, 0xC0));
    painter.fillRect(header.rect(), gradient);
    painter.end();
    QImage background(64, 64, QImage::Format_RGB32);
    background.fill(QColor(0xF4, 0xF4, 0xF0));
    return header.save(folder + "/header.jpg", "JPEG", 90) && background.save(folder + "/background.png", "PNG");
}

int Register()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    PhotoServerSettings settings;
    LoadPhotoServerSettings(settings);
    settings.paths.servicePath = QCoreApplication::applicationFilePath().toStdString();
    settings.paths.monitorPath = (programFolder + "/LumvexShareMonitor").toStdString();
    settings.paths.serverPath = programFolder.toStdString();
    if (!WriteDefaultImages(programFolder + "/images") || !SavePhotoServerSettings(settings)) {
        std::fprintf(stderr, "LumvexShare: the locations could not be registered\n");
        return 1;
    }
    return 0;
}

void StopOnSignal(int)
{
    // Only the stop flag and the listening socket's shutdown: both are safe in a handler.
    if (g_program)
        g_program->RequestStop();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication application(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--register") == 0)
            return Register();
    // It publishes files to the network: with a user's rights only.
    if (geteuid() == 0) {
        std::fprintf(stderr, "LumvexShare: the server runs as a user, never as root\n");
        return 1;
    }
    ShareProgram program;
    g_program = &program;
    std::signal(SIGTERM, StopOnSignal);
    std::signal(SIGINT, StopOnSignal);
    const int result = program.Run();
    g_program = nullptr;
    return result;
}

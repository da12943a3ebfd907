// LumvexShare, the photo-sharing web server: publishes the shared folders and categories of the
// catalogue at DB-Path (the main program's catalogue while DB-Path is empty). "-normal" is the
// program mode the main program starts; a service manager starts it without. "--register" writes
// the program's locations into the settings and ends. A start that fails says why on stderr.

#include "platform/shell/Shell.h"
#include "sharing/PhotoServer.h"
#include "sharing/PhotoServerSettings.h"
#include "sharing/server/ShareProgram.h"

#include <QColor>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include <pthread.h>
#include <unistd.h>

namespace {

// A 1 x 1 GIF of the pages' default background colour (F4F4F0), tiled by the pages: the option
// page's default names a GIF picture, which Qt cannot write.
constexpr unsigned char kBackgroundGif[] = {
    'G',  'I',  'F',  '8',  '9',  'a',  0x01, 0x00, 0x01, 0x00, 0x80, 0x00, 0x00, 0xF4, 0xF4, 0xF0, 0x00, 0x00,
    0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01, 0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B,
};

// The default header and background pictures of the pages, under the names the option page's
// defaults give them in the server's "images" folder; pictures there already are kept.
bool WriteDefaultImages(const QString& folder)
{
    if (!QDir().mkpath(folder))
        return false;
    const QString headerFile = folder + "/photo-server-header.jpg";
    const QString gifFile = folder + "/photo-server-homepage-bg.gif";
    if (QFileInfo::exists(headerFile) && QFileInfo::exists(gifFile))
        return true;
    QImage header(800, 100, QImage::Format_RGB32);
    QPainter painter(&header);
    QLinearGradient gradient(0, 0, 800, 0);
    gradient.setColorAt(0, QColor(0x20, 0x40, 0x70));
    gradient.setColorAt(1, QColor(0x70, 0x90, 0xC0));
    painter.fillRect(header.rect(), gradient);
    painter.end();
    if (!QFileInfo::exists(headerFile) && !header.save(headerFile, "JPEG", 90))
        return false;
    if (QFileInfo::exists(gifFile))
        return true;
    FILE* gif = std::fopen(gifFile.toLocal8Bit().constData(), "wb");
    if (!gif)
        return false;
    const bool written = std::fwrite(kBackgroundGif, sizeof kBackgroundGif, 1, gif) == 1;
    return std::fclose(gif) == 0 && written;
}

// The server's own data lives in the user's data folder: the programs' folder is not the user's
// to write.
std::string OwnDataFolder()
{
    return shell::GetSpecialFolder(shell::SpecialFolder::LocalAppData) + "/lumvex/Lumvex Share";
}

// A server set up without "--register" (from the options, or by the sharing wizard) still
// finds its own pictures where the option page's defaults name them.
void EnsureOwnPictures()
{
    PhotoServerPaths paths;
    LoadPhotoServerPaths(paths);
    if (paths.serverPath.empty()) {
        paths.serverPath = OwnDataFolder();
        if (!SavePhotoServerPaths(paths))
            std::fprintf(stderr, "LumvexShare: the server's folder cannot be written into the settings store\n");
    }
    const QString images = QString::fromStdString(paths.serverPath) + "/images";
    if (!WriteDefaultImages(images))
        std::fprintf(stderr, "LumvexShare: the default pictures cannot be written in %s\n",
                     images.toLocal8Bit().constData());
}

// The locations go into the settings: the programs where they are, the server's own data, and
// the main program's catalogue when none is chosen yet.
int Register()
{
    const QString programFolder = QCoreApplication::applicationDirPath();
    PhotoServerPaths paths;
    LoadPhotoServerPaths(paths);
    paths.servicePath = QCoreApplication::applicationFilePath().toStdString();
    paths.monitorPath = (programFolder + "/LumvexShareMonitor").toStdString();
    paths.serverPath = OwnDataFolder();
    if (paths.dbPath.empty())
        paths.dbPath = StoredCataloguePath();
    const QString images = QString::fromStdString(paths.serverPath) + "/images";
    if (!WriteDefaultImages(images)) {
        std::fprintf(stderr, "LumvexShare: the default pictures cannot be written in %s\n",
                     images.toLocal8Bit().constData());
        return 1;
    }
    if (!SavePhotoServerPaths(paths)) {
        std::fprintf(stderr, "LumvexShare: the locations cannot be written into the settings store\n");
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // SIGTERM and SIGINT are taken by a thread of their own, in plain code rather than in a
    // handler; every thread made from here on keeps them blocked.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGTERM);
    sigaddset(&stopSignals, SIGINT);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    QCoreApplication application(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--register") == 0)
            return Register();
    // It publishes files to the network: with a user's rights only.
    if (geteuid() == 0) {
        std::fprintf(stderr, "LumvexShare: the server runs as a user, never as root\n");
        return 1;
    }
    EnsureOwnPictures();
    ShareProgram program;
    std::atomic<bool> ended{false};
    std::thread signals([&] {
        int signal = 0;
        while (sigwait(&stopSignals, &signal) == 0 && !ended)
            program.RequestStop();
    });
    const int result = program.Run();
    if (result != 0 && !program.Error().empty())
        std::fprintf(stderr, "LumvexShare: %s\n", program.Error().c_str());
    ended = true;
    pthread_kill(signals.native_handle(), SIGTERM);
    signals.join();
    return result;
}

#pragma once
// A private print server for one test: cupsd in the foreground with its own ServerRoot, socket,
// spool and logs in a temporary folder, the queues written as printers.conf with a small PPD
// each, and CUPS_SERVER pointed at its socket. It is stopped (and CUPS_SERVER restored) when
// the object goes, and dies with the test process should that end first.

#include "testsupport/TempDir.h"

#include <QStandardPaths>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <string>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace printtest {

struct Queue {
    std::string name;
    bool stopped = false;
    bool accepting = true;
    bool isDefault = false;
};

class PrivateCupsd {
public:
    static std::string Program()
    {
        for (const char* path : {"/usr/sbin/cupsd", "/usr/local/sbin/cupsd"})
            if (::access(path, X_OK) == 0)
                return path;
        return QStandardPaths::findExecutable("cupsd").toStdString();
    }

    explicit PrivateCupsd(const std::vector<Queue>& queues)
    {
        const std::string program = Program();
        if (program.empty() || !Write(queues))
            return;
        const char* old = std::getenv("CUPS_SERVER");
        hadServer_ = old != nullptr;
        oldServer_ = old ? old : "";
        pid_ = ::fork();
        if (pid_ == 0) {
            ::prctl(PR_SET_PDEATHSIG, SIGTERM);
            const std::string conf = root_.file("cupsd.conf"), files = root_.file("cups-files.conf");
            ::execl(program.c_str(), program.c_str(), "-f", "-c", conf.c_str(), "-s", files.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::setenv("CUPS_SERVER", Socket().c_str(), 1);
    }

    ~PrivateCupsd()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (pid_ != -1) {
            if (hadServer_)
                ::setenv("CUPS_SERVER", oldServer_.c_str(), 1);
            else
                ::unsetenv("CUPS_SERVER");
        }
    }
    PrivateCupsd(const PrivateCupsd&) = delete;
    PrivateCupsd& operator=(const PrivateCupsd&) = delete;

    bool Started() const { return pid_ > 0; }
    std::string Socket() const { return root_.file("cups.sock"); }

    // Whether the server answers on its socket (it takes a moment to start).
    bool Answering() const
    {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        if (fd < 0)
            return false;
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        const std::string path = Socket();
        if (path.size() >= sizeof address.sun_path) {
            ::close(fd);
            return false;
        }
        std::copy(path.begin(), path.end(), address.sun_path);
        const bool connected = ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        ::close(fd);
        return connected;
    }

private:
    bool Write(const std::vector<Queue>& queues)
    {
        const std::string r = root_.path();
        for (const char* folder : {"ppd", "spool", "cache", "state", "tmp", "log"})
            ::mkdir((r + "/" + folder).c_str(), 0700);
        std::ofstream(r + "/cupsd.conf") << "Listen " << Socket() << "\nLogLevel warn\nBrowsing No\n"
                                         << "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n"
                                         << "</Location>\n";
        std::ofstream(r + "/cups-files.conf") << "ServerRoot " << r << "\nRequestRoot " << r << "/spool\nCacheDir " << r
                                              << "/cache\nStateDir " << r << "/state\nTempDir " << r
                                              << "/tmp\nErrorLog " << r << "/log/error_log\nAccessLog " << r
                                              << "/log/access_log\nPageLog " << r << "/log/page_log\nFileDevice Yes\n";
        std::ofstream printers(r + "/printers.conf");
        for (const Queue& queue : queues) {
            const char* tag = queue.isDefault ? "DefaultPrinter" : "Printer";
            printers << "<" << tag << " " << queue.name << ">\nState " << (queue.stopped ? "Stopped" : "Idle")
                     << "\nAccepting " << (queue.accepting ? "Yes" : "No")
                     << "\nDeviceURI file:///dev/null\nShared No\n</" << tag << ">\n";
            std::ofstream(r + "/ppd/" + queue.name + ".ppd") << kPpd;
        }
        return static_cast<bool>(printers);
    }

    static constexpr const char* kPpd =
        "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
        "*LanguageEncoding: ISOLatin1\n*PCFileName: \"LUMVEX.PPD\"\n*Manufacturer: \"Lumvex\"\n"
        "*Product: \"(Test Printer)\"\n*ModelName: \"Lumvex Test Printer\"\n*ShortNickName: \"Lumvex Test Printer\"\n"
        "*NickName: \"Lumvex Test Printer\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
        "*ColorDevice: True\n*DefaultColorSpace: RGB\n*FileSystem: False\n*Throughput: \"1\"\n"
        "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
        "*OpenUI *PageSize/Media Size: PickOne\n*DefaultPageSize: Letter\n"
        "*PageSize Letter/US Letter: \"<</PageSize[612 792]>>setpagedevice\"\n"
        "*PageSize A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageSize\n"
        "*OpenUI *PageRegion: PickOne\n*DefaultPageRegion: Letter\n"
        "*PageRegion Letter/US Letter: \"<</PageSize[612 792]>>setpagedevice\"\n"
        "*PageRegion A4/A4: \"<</PageSize[595 842]>>setpagedevice\"\n*CloseUI: *PageRegion\n"
        "*DefaultImageableArea: Letter\n*ImageableArea Letter/US Letter: \"18 18 594 774\"\n"
        "*ImageableArea A4/A4: \"18 18 577 824\"\n*DefaultPaperDimension: Letter\n"
        "*PaperDimension Letter/US Letter: \"612 792\"\n*PaperDimension A4/A4: \"595 842\"\n"
        "*OpenUI *Resolution/Resolution: PickOne\n*DefaultResolution: 300dpi\n"
        "*Resolution 300dpi/300 DPI: \"<</HWResolution[300 300]>>setpagedevice\"\n*CloseUI: *Resolution\n"
        "*DefaultFont: Courier\n*Font Courier: Standard \"(002.004S)\" Standard ROM\n";

    testsupport::TempDir root_;
    pid_t pid_ = -1;
    bool hadServer_ = false;
    std::string oldServer_;
};

}  // namespace printtest

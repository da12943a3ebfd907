#pragma once
// A private print server for one test: cupsd in the foreground with its own ServerRoot, socket,
// spool and logs in a temporary folder, the queues written as printers.conf with a small PPD
// each (or none: a raw queue), and CUPS_SERVER pointed at its socket. A queue can capture its
// jobs into a file through a small backend of the server's own, which writes the job's copies
// and options (the backend's fourth and fifth arguments, one a line) into the file's name plus
// ".options" first; the driver of a queue takes PDF as it comes, so the capture holds the
// document the program sent. It is stopped (and CUPS_SERVER restored) when the object goes,
// and dies with the test process should that end first.

#include "testsupport/TempDir.h"

#include <QStandardPaths>

#include <cups/cups.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iterator>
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
    std::string capture; // the jobs land in this file (written whole, then renamed)
    bool raw = false;    // no driver: the queue passes what it gets to its device unchanged
};

// What a capture queue's last job came with: its copies and its options, a line each.
inline std::string CapturedOptions(const std::string& capture)
{
    std::ifstream in(capture + ".options");
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class PrivateCupsd {
public:
    static std::string Program()
    {
        for (const char* path : {"/usr/sbin/cupsd", "/usr/local/sbin/cupsd"})
            if (::access(path, X_OK) == 0)
                return path;
        return QStandardPaths::findExecutable("cupsd").toStdString();
    }

    // config: more lines for cupsd.conf (limits the server puts on requests, say).
    explicit PrivateCupsd(const std::vector<Queue>& queues, const std::string& config = "")
    {
        const std::string program = Program();
        if (program.empty() || !Write(queues, config))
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
        cupsSetServer(nullptr);  // the library keeps the server it read first, per thread
    }

    ~PrivateCupsd()
    {
        if (pid_ > 0) {
            ::kill(pid_, SIGTERM);
            ::waitpid(pid_, nullptr, 0);
        }
        if (!socketFolder_.empty()) {
            ::unlink((socketFolder_ + "/cups.sock").c_str());
            ::rmdir(socketFolder_.c_str());
        }
        if (pid_ != -1) {
            if (hadServer_)
                ::setenv("CUPS_SERVER", oldServer_.c_str(), 1);
            else
                ::unsetenv("CUPS_SERVER");
            cupsSetServer(nullptr);
        }
    }
    PrivateCupsd(const PrivateCupsd&) = delete;
    PrivateCupsd& operator=(const PrivateCupsd&) = delete;

    bool Started() const { return pid_ > 0; }
    std::string Socket() const
    {
        return socketFolder_.empty() ? root_.file("cups.sock") : socketFolder_ + "/cups.sock";
    }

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
    bool Write(const std::vector<Queue>& queues, const std::string& config)
    {
        const std::string r = root_.path();
        // A socket's path has room for about a hundred bytes: a case run inside another's
        // folders puts its socket in a short private folder of its own.
        if (Socket().size() >= sizeof(sockaddr_un::sun_path) - 1) {
            char folder[] = "/tmp/lumvex-cups-XXXXXX";
            if (!::mkdtemp(folder))
                return false;
            socketFolder_ = folder;
        }
        for (const char* folder : {"ppd", "spool", "cache", "state", "tmp", "log"})
            ::mkdir((r + "/" + folder).c_str(), 0700);
        std::ofstream(r + "/cupsd.conf") << "Listen " << Socket() << "\nLogLevel warn\nBrowsing No\n"
                                         << "DefaultAuthType None\n<Location />\n  Order allow,deny\n  Allow all\n"
                                         << "</Location>\n"
                                         << config;
        std::ofstream(r + "/cups-files.conf") << "ServerRoot " << r << "\nRequestRoot " << r << "/spool\nCacheDir " << r
                                              << "/cache\nStateDir " << r << "/state\nTempDir " << r
                                              << "/tmp\nErrorLog " << r << "/log/error_log\nAccessLog " << r
                                              << "/log/access_log\nPageLog " << r << "/log/page_log\nFileDevice Yes\n"
                                              << "ServerBin " << r << "/bin\n";
        if (!WriteServerBin(r + "/bin"))
            return false;
        std::ofstream printers(r + "/printers.conf");
        for (const Queue& queue : queues) {
            const char* tag = queue.isDefault ? "DefaultPrinter" : "Printer";
            printers << "<" << tag << " " << queue.name << ">\nState " << (queue.stopped ? "Stopped" : "Idle")
                     << "\nAccepting " << (queue.accepting ? "Yes" : "No")
                     << "\nDeviceURI " << (queue.capture.empty() ? "file:///dev/null" : "capture:" + queue.capture)
                     << "\nShared No\n</" << tag << ">\n";
            if (!queue.raw)
                std::ofstream(r + "/ppd/" + queue.name + ".ppd") << kPpd;
        }
        return static_cast<bool>(printers);
    }

    // The server's programs: the system's helper and filters, and a backend folder of our own
    // with the capture backend (mode 0700, so a server run by root runs it as root and it can
    // write into the test's private folder).
    static bool WriteServerBin(const std::string& bin)
    {
        const std::string system = "/usr/lib/cups";
        if (::mkdir(bin.c_str(), 0755) != 0 || ::mkdir((bin + "/backend").c_str(), 0755) != 0 ||
            ::symlink((system + "/daemon").c_str(), (bin + "/daemon").c_str()) != 0 ||
            ::symlink((system + "/filter").c_str(), (bin + "/filter").c_str()) != 0)
            return false;
        const std::string backend = bin + "/backend/capture";
        std::ofstream(backend)
            << "#!/bin/sh\n"
               "if [ $# -eq 0 ]; then echo 'direct capture \"Unknown\" \"Capture\"'; exit 0; fi\n"
               "out=\"${DEVICE_URI#capture:}\"\n"
               "printf '%s\\n' \"$4\" \"$5\" > \"$out.options\"\n"
               "if [ -n \"$6\" ]; then cat \"$6\"; else cat; fi > \"$out.part\" && mv \"$out.part\" \"$out\"\n";
        return ::chmod(backend.c_str(), 0700) == 0;
    }

    static constexpr const char* kPpd =
        "*PPD-Adobe: \"4.3\"\n*FormatVersion: \"4.3\"\n*FileVersion: \"1.0\"\n*LanguageVersion: English\n"
        "*LanguageEncoding: ISOLatin1\n*PCFileName: \"LUMVEX.PPD\"\n*Manufacturer: \"Lumvex\"\n"
        "*Product: \"(Test Printer)\"\n*ModelName: \"Lumvex Test Printer\"\n*ShortNickName: \"Lumvex Test Printer\"\n"
        "*NickName: \"Lumvex Test Printer\"\n*PSVersion: \"(3010.000) 0\"\n*LanguageLevel: \"3\"\n"
        "*ColorDevice: True\n*DefaultColorSpace: RGB\n*FileSystem: False\n*Throughput: \"1\"\n"
        "*LandscapeOrientation: Plus90\n*TTRasterizer: Type42\n"
        "*cupsFilter2: \"application/pdf application/vnd.cups-pdf 0 -\"\n"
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
        "*Resolution 300dpi/300 DPI: \"<</HWResolution[300 300]>>setpagedevice\"\n"
        "*Resolution 600dpi/600 DPI: \"<</HWResolution[600 600]>>setpagedevice\"\n*CloseUI: *Resolution\n"
        "*OpenUI *ColorModel/Color Mode: PickOne\n*DefaultColorModel: RGB\n"
        "*ColorModel RGB/Color: \"<</cupsColorSpace 1>>setpagedevice\"\n"
        "*ColorModel Gray/Grayscale: \"<</cupsColorSpace 0>>setpagedevice\"\n*CloseUI: *ColorModel\n"
        "*OpenUI *Duplex/2-Sided Printing: PickOne\n*DefaultDuplex: None\n"
        "*Duplex None/Off: \"<</Duplex false>>setpagedevice\"\n"
        "*Duplex DuplexNoTumble/Long Edge: \"<</Duplex true/Tumble false>>setpagedevice\"\n"
        "*Duplex DuplexTumble/Short Edge: \"<</Duplex true/Tumble true>>setpagedevice\"\n*CloseUI: *Duplex\n"
        "*DefaultFont: Courier\n*Font Courier: Standard \"(002.004S)\" Standard ROM\n";

    testsupport::TempDir root_;
    std::string socketFolder_; // where the socket is when root_ is too deep for one
    pid_t pid_ = -1;
    bool hadServer_ = false;
    std::string oldServer_;
};

}  // namespace printtest

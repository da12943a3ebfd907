#include "plugins/decoders/skeleton/DecoderModule.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>
#include <random>

#include <dlfcn.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>

extern char** environ;

namespace {

std::atomic<bool> g_initialised{false};
PlugInInfoRecord g_info{};

} // namespace

bool RunHandshake(const PlugInInitRecord* init)
{
    if (!init || init->reserved != 0 || !init->answer)
        return false;
    auto ticks =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    std::minstd_rand random(static_cast<unsigned>(ticks.count()));
    char challenge[LVX_HANDSHAKE_CHALLENGE_LENGTH + 1];
    for (int i = 0; i < LVX_HANDSHAKE_CHALLENGE_LENGTH; ++i)
        challenge[i] = static_cast<char>('A' + random() % 26);
    challenge[LVX_HANDSHAKE_CHALLENGE_LENGTH] = '\0';
    // The company name need not end within its field: read it as a bounded text.
    char company[sizeof(init->companyName) + 1] = {};
    std::memcpy(company, init->companyName, sizeof(init->companyName));
    return init->answer(challenge) == LvxHandshakeExpected(company, challenge);
}

int32_t InitDecoderModule(const PlugInInitRecord* init, const DecoderModuleRecords& records)
{
    g_info.reserved = 0;
    g_info.version = LVX_PLUGIN_INTERFACE_VERSION;
    std::snprintf(g_info.description, sizeof(g_info.description), "%s", records.description);
    g_info.iconIndex = 0;
    g_info.formatCount = records.formatCount;
    g_info.formats = records.formats;
    bool passed = RunHandshake(init);
    g_initialised.store(passed);
    return passed ? 0 : -1;
}

void SetDecoderModuleFormats(const IDP_FormatInfoS* formats, std::uint32_t count)
{
    g_info.formatCount = count;
    g_info.formats = formats;
}

bool IsDecoderModuleInitialised()
{
    return g_initialised.load();
}

const PlugInInfoRecord* GetDecoderModuleInfo()
{
    return &g_info;
}

int32_t OpenDecoder(const IdpOpenRecord* source, LvxImageHandle* image, const IdpDecoderMaker* makers, int count)
{
    if (!IsDecoderModuleInitialised())
        return kIdpInternal;
    *image = nullptr;
    if (!source)
        return kIdpUnknownFormat;
    for (int i = 0; i < count; ++i) {
        // Owned here until it is handed out, also when its validation throws.
        std::unique_ptr<IdpDecoder> decoder(makers[i](*source));
        if (!decoder)
            continue;
        IdpImageInfo info;
        std::memset(&info, 0, sizeof(info));
        if (decoder->GetImageInfo(&info) == kIdpOk) {
            *image = decoder.release();
            return kIdpOk;
        }
    }
    return kIdpUnknownFormat;
}

int32_t CheckDecoderPage(IdpDecoder* decoder, int32_t page)
{
    if (page < 0)
        return kIdpNoSuchPage;
    IdpImageInfo info;
    std::memset(&info, 0, sizeof(info));
    const int32_t result = decoder->GetImageInfo(&info);
    if (result != kIdpOk)
        return result;
    return page < info.pageCount ? kIdpOk : kIdpNoSuchPage;
}

int32_t CloseDecoder(LvxImageHandle image)
{
    delete AsDecoder(image);
    return kIdpOk;
}

std::string HelpFilePath(const std::string& modulePath)
{
    std::size_t slash = modulePath.rfind('/');
    std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::size_t dot = modulePath.rfind('.');
    if (dot == std::string::npos || dot < nameStart)
        return modulePath + ".chm";
    return modulePath.substr(0, dot) + ".chm";
}

std::string ThisModulePath()
{
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&ThisModulePath), &info) || !info.dli_fname)
        return {};
    return info.dli_fname;
}

namespace {

// Told in the program's own message box over the caller's window, with the help file as its
// caption, as the desktop's help viewer would tell it. The plug-in links no user-interface
// library: it finds the box by name in the program (cmake/WindowSystemExports.list); a process
// without one (a batch run) has no one to tell.
void TellSkeletonHelpFailure(LvxWindow parent, const std::string& file, const char* reason)
{
    if (auto box = reinterpret_cast<LvxHelpFailureBoxFn>(dlsym(RTLD_DEFAULT, LVX_HELP_FAILURE_BOX)))
        box(parent, file.c_str(), reason);
}

// The desktop's opener at the topic of the file: true when it says it showed it.
bool ShowSkeletonHelpFile(const std::string& file, int topic)
{
    std::string target = "file://" + file + "#" + std::to_string(topic);
    char program[] = "xdg-open";
    char* argv[] = {program, target.data(), nullptr};
    pid_t child = 0;
    if (posix_spawnp(&child, program, nullptr, nullptr, argv, environ) != 0)
        return false;
    int status = 0;
    return waitpid(child, &status, 0) == child && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace

void OpenHelpTopic(LvxWindow parent, int topic)
{
    try {
        const std::string file = HelpFilePath(ThisModulePath());
        struct stat facts {};
        if (stat(file.c_str(), &facts) != 0 || !S_ISREG(facts.st_mode))
            TellSkeletonHelpFailure(parent, file, "找不到說明檔案。");
        else if (!ShowSkeletonHelpFile(file, topic))
            TellSkeletonHelpFailure(parent, file, "無法開啟說明檔案。");
    } catch (...) {
        // Help is a convenience: a failure to show it is not the caller's failure.
    }
}

int32_t OpenSkeletonHelp(LvxWindow parent, int32_t type, int firstTopic, int secondTopic)
{
    if (type != 1 && type != 2)
        return kIdpInternal;
    OpenHelpTopic(parent, type == 1 ? firstTopic : secondTopic);
    return kIdpOk;
}

std::string FormatModuleVersion(unsigned majorHigh, unsigned majorLow, unsigned minorHigh, unsigned minorLow)
{
    char text[64];
    std::snprintf(text, sizeof(text), "%d.%d.%d.%.4d", static_cast<int>(majorHigh & 0xFFFF),
                  static_cast<int>(majorLow & 0xFFFF), static_cast<int>(minorHigh & 0xFFFF),
                  static_cast<int>(minorLow & 0xFFFF));
    return text;
}

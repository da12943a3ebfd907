// A decoder plug-in for the host's tests, built in several variants (TEST_PLUGIN_...):
//   GOOD            every export; pictures are files beginning with "LVXT"
//   NO_STEP         no band-by-band decoding, no dialog, no help (optional exports missing)
//   REFUSE          answers the handshake with the wrong key, so Init refuses
//   WITH_ENCODER    an encoder family too
//   CRASHES         faults inside GetImageInfo as the picture's name asks ("segv", "abort",
//                   "throw", "double" = a fault whose error handler faults as well)
//   BAD_VERSION     reports another interface version
//   NO_PAGE_DECODE  lacks the required IDP_PageDecode
//   OTHER           one format of its own (extension "oth") and an encoder of it; reads the
//                   same pictures
// The error handler answers the fault flags in LUMVEX_TEST_FAULT_FLAGS (1 when unset).
// Each Init and Free appends a line to the file named by LUMVEX_TEST_PLUGIN_LOG, so tests
// can tell when a module was really loaded.

#include "plugins/interface/LumvexPlugIn.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <set>
#include <stdexcept>
#include <string>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace {

bool g_initialised = false;
volatile bool g_faultInHandler = false;

void Log(const char* what)
{
    const char* path = std::getenv("LUMVEX_TEST_PLUGIN_LOG");
    if (!path)
        return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s %s\n", TEST_PLUGIN_NAME, what);
        std::fclose(file);
    }
}

int32_t Handshake(const PlugInInitRecord* init)
{
    if (!init || init->reserved != 0 || !init->answer)
        return -1;
    auto ticks =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch());
    std::minstd_rand random(static_cast<unsigned>(ticks.count()));
    char challenge[LVX_HANDSHAKE_CHALLENGE_LENGTH + 1];
    for (int i = 0; i < LVX_HANDSHAKE_CHALLENGE_LENGTH; ++i)
        challenge[i] = static_cast<char>('A' + random() % 26);
    challenge[LVX_HANDSHAKE_CHALLENGE_LENGTH] = '\0';
    char company[sizeof(init->companyName) + 1] = {};
    std::memcpy(company, init->companyName, sizeof(init->companyName));
    uint32_t expected = LvxHandshakeExpected(company, challenge);
#ifdef TEST_PLUGIN_REFUSE
    expected = LvxHandshakeExpected("Another Company", challenge);
#endif
    return init->answer(challenge) == expected ? 0 : -1;
}

constexpr uint32_t Code(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(static_cast<uint8_t>(a)) | static_cast<uint32_t>(static_cast<uint8_t>(b)) << 8 |
           static_cast<uint32_t>(static_cast<uint8_t>(c)) << 16 | static_cast<uint32_t>(static_cast<uint8_t>(d)) << 24;
}

#ifdef TEST_PLUGIN_OTHER
const IDP_FormatInfoS kFormats[] = {
    {0, Code('L', 'V', 'X', 'O'), "Other picture", "aaa", "oth\0", "oth", 0x00778899, 0, nullptr},
};
#else
const IDP_FormatInfoS kFormats[] = {
    {0, Code('L', 'V', 'X', 'T'), "Test picture " TEST_PLUGIN_NAME, "LVXT", "lvxt\0lvx\0", "lvxt", 0x00112233, 0,
     "made for tests"},
    {4, Code('L', 'V', 'X', 'U'), "Second test picture", "LVXU", "lvxu\0", "lvxu", 0x00445566, 1, nullptr},
};
#endif

const PlugInInfoRecord kInfo = {0,
#ifdef TEST_PLUGIN_BAD_VERSION
                                LVX_PLUGIN_INTERFACE_VERSION - 1,
#else
                                LVX_PLUGIN_INTERFACE_VERSION,
#endif
                                "Test decoder " TEST_PLUGIN_NAME,
                                0,
                                sizeof(kFormats) / sizeof(kFormats[0]),
                                kFormats};

struct Image {
    std::string name;
};

// Images still open when the module is unloaded (a host that put the plug-in aside after a
// fault closes none) are freed with the module.
struct OpenImages {
    std::set<Image*> images;
    ~OpenImages()
    {
        for (Image* image : images)
            delete image;
    }
} g_open;

// An address that is never mapped.
void Fault()
{
    int* volatile target = reinterpret_cast<int*>(std::uintptr_t{16});
    *target = 1;
}

} // namespace

LVX_PLUGIN_EXPORT int32_t IDP_Init(const PlugInInitRecord* init)
{
    Log("init");
    g_initialised = Handshake(init) == 0;
    return g_initialised ? 0 : -1;
}

LVX_PLUGIN_EXPORT int32_t IDP_Free(void)
{
    Log("free");
    return 0;
}

LVX_PLUGIN_EXPORT int32_t IDP_GetPlugInInfo(const PlugInInfoRecord** info)
{
    *info = &kInfo;
    return 0;
}

LVX_PLUGIN_EXPORT int32_t IDP_OpenImage(const IdpOpenRecord* source, LvxImageHandle* image)
{
    if (!g_initialised)
        return -1;
    size_t available = 0;
    if (source->size < 4 || !source->read || !source->read(source->readUserData, 4, &available) || available < 4 ||
        std::memcmp(source->data, "LVXT", 4) != 0)
        return -6;
    auto* made = new Image{source->name ? source->name : ""};
    g_open.images.insert(made);
    *image = made;
    return 0;
}

LVX_PLUGIN_EXPORT int32_t IDP_CloseImage(LvxImageHandle image)
{
    g_open.images.erase(static_cast<Image*>(image));
    delete static_cast<Image*>(image);
    return 0;
}

LVX_PLUGIN_EXPORT int32_t IDP_GetImageInfo(LvxImageHandle image, IdpImageInfo* info)
{
#ifdef TEST_PLUGIN_CRASHES
    const std::string& name = static_cast<Image*>(image)->name;
    if (name.find("double") != std::string::npos)
        g_faultInHandler = true;
    if (name.find("segv") != std::string::npos || name.find("double") != std::string::npos)
        Fault();
    if (name.find("abort") != std::string::npos)
        std::abort();
    if (name.find("throw") != std::string::npos)
        throw std::runtime_error("thrown inside a plug-in");
#endif
    std::memset(info, 0, sizeof(*info));
    info->formatCode = kFormats[0].formatCode;
    info->width = 2;
    info->height = 3;
    info->bitsPerChannel = 8;
    info->channels = 3;
    info->pageCount = 1;
    return 0;
}

// Page 1000 holds the call until something is written to the pipe named by
// LUMVEX_TEST_RELEASE_FILE, or that name is a plain file (at most 20 seconds), after logging
// that it waits: a call that is still running in the module.
int32_t WaitForRelease()
{
    Log("waiting");
    const char* release = std::getenv("LUMVEX_TEST_RELEASE_FILE");
    const int fd = release ? open(release, O_RDONLY | O_NONBLOCK | O_CLOEXEC) : -1;
    if (fd < 0)
        return -2;
    // A pipe that no writer has opened yet is not ready: the wait lasts until the test writes.
    pollfd ready = {fd, POLLIN, 0};
    int rc;
    while ((rc = poll(&ready, 1, 20000)) < 0 && errno == EINTR) {
    }
    close(fd);
    return rc == 1 ? 0 : -2;
}

LVX_PLUGIN_EXPORT int32_t IDP_GetPageInfo(LvxImageHandle image, int32_t page, IdpPageInfo* info)
{
    if (page == 1000)
        return WaitForRelease();
    if (page != 0)
        return -9;
    info->width = 2;
    info->height = 3;
    info->bitsPerChannel = 8;
    info->channels = 3;
    return 0;
}

#ifndef TEST_PLUGIN_NO_PAGE_DECODE
LVX_PLUGIN_EXPORT int32_t IDP_PageDecode(LvxImageHandle image, const IdpDecodeParams* params, IdpDecodeOutput* output)
{
    if (params->page != 0)
        return -9;
    const size_t size = 40 + 3 * 8; // header and three rows of two 24-bit pixels (8 bytes each)
    auto* dib = static_cast<uint8_t*>(std::calloc(1, size));
    if (!dib)
        return -10;
    dib[0] = 40;
    dib[4] = 2;
    dib[8] = 3;
    dib[12] = 1;
    dib[14] = 24;
    output->dib = dib;
    return 0;
}
#endif

#ifndef TEST_PLUGIN_NO_STEP
LVX_PLUGIN_EXPORT int32_t IDP_PageDecodeStart(LvxImageHandle, const IdpDecodeParams*, IdpDecodeStartInfo* info)
{
    info->order = 1;
    info->width = 2;
    info->height = 3;
    info->bitsPerPixel = 24;
    return 0;
}

LVX_PLUGIN_EXPORT int32_t IDP_PageDecodeStep(LvxImageHandle, IdpDecodeStep* step)
{
    static const uint8_t row[8] = {};
    step->band = IdpRect{0, 0, 2, 3};
    step->pixels = row;
    step->unitsDone = step->unitsInAll = 1;
    step->rowsDone = step->rowsInAll = 3;
    return 0;
}

LVX_PLUGIN_EXPORT int32_t IDP_PageDecodeStop(LvxImageHandle)
{
    return 0;
}

LVX_PLUGIN_EXPORT int32_t IDP_ShowPlugInDialog(LvxWindow)
{
    return 0;
}

LVX_PLUGIN_EXPORT int32_t IDP_Help(LvxWindow, int32_t type, int32_t)
{
    return type == 1 ? 0 : -3;
}
#endif

LVX_PLUGIN_EXPORT int32_t IDP_GetError(int32_t code, char* text, int32_t size)
{
    if (code != -1000 || size <= 0)
        return -1;
    std::snprintf(text, static_cast<size_t>(size), "%s", "the test plug-in's own failure");
    return 0;
}

LVX_PLUGIN_EXPORT int32_t IDP_ErrorHandler(const int32_t* quiet)
{
    if (g_faultInHandler)
        Fault();
    const char* flags = std::getenv("LUMVEX_TEST_FAULT_FLAGS");
    return flags ? std::atoi(flags) : LVX_FAULT_TELL_USER;
}

#if defined(TEST_PLUGIN_WITH_ENCODER) || defined(TEST_PLUGIN_OTHER)
namespace {

#ifdef TEST_PLUGIN_OTHER
const IEP_FormatInfoS kEncoderFormats[] = {{1, Code('L', 'V', 'X', 'O'), "Other picture writer", "AAA", "OTH"}};
#else
const IEP_FormatInfoS kEncoderFormats[] = {{1, Code('L', 'V', 'X', 'T'), "Test picture writer", "LVXT", "lvxt"}};
#endif
const PlugInInfoRecord kEncoderInfo = {0, LVX_PLUGIN_INTERFACE_VERSION, "Test encoder", 0, 1, kEncoderFormats};

} // namespace

LVX_PLUGIN_EXPORT int32_t IEP_Init(const PlugInInitRecord* init)
{
    Log("encoder init");
    return Handshake(init);
}

LVX_PLUGIN_EXPORT int32_t IEP_GetPlugInInfo(const PlugInInfoRecord** info)
{
    *info = &kEncoderInfo;
    return 0;
}

LVX_PLUGIN_EXPORT int32_t IEP_GetValidPixelFormats(void*)
{
    return 0;
}

LVX_PLUGIN_EXPORT int32_t IEP_ImageEncode(void*, void*, void*)
{
    return -4;
}
#endif

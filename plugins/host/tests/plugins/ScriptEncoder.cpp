// An encoder plug-in for the host's tests, steered by its encode-parameters block. It writes a
// text file that tells what it was handed, so a test can see every argument arrive.
//   format "LVXE" (extension "lve", flags: parameters, several pages, keeps and sets metadata):
//     a 16-byte block {size 16, flags, answer, pixel formats}; the default answer is 0 and the
//     default pixel-format count 3 ({40, 72, 136}, cut to the room the host gives).
//   format "LVXF" (extension "lvf", no flags): no block; accepts pixel format 40 only.
// A non-zero answer in the block is what every call with that block answers instead of its
// work; -999 makes the call fault (a null write); -998 is an encoder that fails after writing:
// IEP_ImageEncode writes its file and answers -5, IEP_ImageEncodePage takes the page and the
// file's IEP_ImageEncodeFinish then writes it and answers -5. IEP_GetError knows the text of
// -1000.
// Built as IEP_Script (every export), IEP_NoFinish (NO_FINISH: without IEP_ImageEncodeFinish),
// IEP_NoEncode (NO_ENCODE: without the required IEP_ImageEncode), IEP_Audio (AUDIO: a third
// format "LVXS", extension "lvs", that keeps and sets audio, and IEP_SetAudio) and IEP_Trans
// (TRANS: a "JPEGTrans" export that copies the source to the target unchanged and appends
// "trans <code>" to the file named like the source with ".trans" added).
//
// IEP_SetAudio appends "audio <text of the audio file>" to the picture, or "audio removed" for
// no audio file; an audio file whose text is "answer=<n>" makes it answer n instead.
//
// The file of IEP_ImageEncode holds one line "page <index> <width>x<height> pf=<code>
// bare=<n> meta=<tag>:<type>:<count>,..." per page; IEP_ImageEncodeStart's file is written by
// IEP_ImageEncodeFinish with all its pages; IEP_SetMetadata appends "set meta=...". Progress
// goes 0 .. height per page; a zero answer stops the call with -7.

#include "plugins/interface/LumvexPlugIn.h"

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr uint32_t Code(char a, char b, char c, char d)
{
    return static_cast<uint32_t>(a) | static_cast<uint32_t>(b) << 8 | static_cast<uint32_t>(c) << 16 |
           static_cast<uint32_t>(d) << 24;
}

constexpr uint32_t kMulti = Code('L', 'V', 'X', 'E');
constexpr uint32_t kSingle = Code('L', 'V', 'X', 'F');

#ifdef TEST_PLUGIN_AUDIO
constexpr uint32_t kAudio = Code('L', 'V', 'X', 'S');
#endif

const IEP_FormatInfoS kFormats[] = {
    {LVX_IEP_HAS_PARAMS | LVX_IEP_MULTI_PAGE | LVX_IEP_KEEPS_METADATA | LVX_IEP_SETS_METADATA, kMulti,
     "Scripted multi-page picture", "LVE", "lve"},
    {0, kSingle, "Scripted single picture", "LVF", "lvf"},
#ifdef TEST_PLUGIN_AUDIO
    {LVX_IEP_KEEPS_AUDIO | LVX_IEP_SETS_AUDIO, kAudio, "Scripted picture with audio", "LVS", "lvs"},
#endif
};
const PlugInInfoRecord kInfo = {0, LVX_PLUGIN_INTERFACE_VERSION, "Scripted test encoder", 0,
                                static_cast<uint32_t>(sizeof(kFormats) / sizeof(kFormats[0])), kFormats};

struct Params {
    IepParamsHead head;
    int32_t answer;
    int32_t pixelFormats;
};

bool g_initialised = false;

int32_t Handshake(const PlugInInitRecord* init)
{
    if (!init || init->reserved != 0 || !init->answer)
        return -1;
    std::minstd_rand random(static_cast<unsigned>(std::chrono::steady_clock::now().time_since_epoch().count()));
    char challenge[LVX_HANDSHAKE_CHALLENGE_LENGTH + 1];
    for (int i = 0; i < LVX_HANDSHAKE_CHALLENGE_LENGTH; ++i)
        challenge[i] = static_cast<char>('A' + random() % 26);
    challenge[LVX_HANDSHAKE_CHALLENGE_LENGTH] = '\0';
    char company[sizeof(init->companyName) + 1] = {};
    std::memcpy(company, init->companyName, sizeof(init->companyName));
    return init->answer(challenge) == LvxHandshakeExpected(company, challenge) ? 0 : -1;
}

void Fault()
{
    int* volatile target = reinterpret_cast<int*>(std::uintptr_t{16});
    *target = 1;
}

constexpr int32_t kFailAfterWriting = -998;

// The block's answer (after faulting for -999); -11 for a block of the wrong size.
int32_t Scripted(const void* params)
{
    if (!params)
        return 0;
    const auto* block = static_cast<const Params*>(params);
    if (block->head.size != sizeof(Params))
        return LVX_IEP_BAD_PARAMS_SIZE;
    if (block->answer == -999)
        Fault();
    return block->answer == kFailAfterWriting ? 0 : block->answer;
}

bool FailsAfterWriting(const void* params)
{
    return params && static_cast<const Params*>(params)->answer == kFailAfterWriting;
}

std::string Describe(const IdpMetadataItem* item)
{
    std::string text;
    for (; item; item = item->next) {
        if (!text.empty())
            text += ',';
        text += std::to_string(item->tag) + ":" + std::to_string(item->type) + ":" + std::to_string(item->count);
    }
    return text;
}

// One page line, or a negative code.
int32_t PageLine(int32_t page, const IepImageRecord* image, const IepProgress* progress, std::string* line)
{
    if (!image || !image->header || !image->bits)
        return LVX_IEP_BAD_PARAMETER;
    int32_t width = 0, height = 0;
    std::memcpy(&width, static_cast<const uint8_t*>(image->header) + 4, 4);
    std::memcpy(&height, static_cast<const uint8_t*>(image->header) + 8, 4);
    if (height < 0)
        height = -height;
    for (int32_t y = 0; y <= height; ++y)
        if (progress && progress->callback && !progress->callback(progress->userData, y, height))
            return LVX_IEP_CANCELLED;
    *line = "page " + std::to_string(page) + " " + std::to_string(width) + "x" + std::to_string(height) +
            " pf=" + std::to_string(image->pixelFormat) + " bare=" + std::to_string(image->bareBitmap) +
            " meta=" + Describe(image->metadata) + "\n";
    return 0;
}

int32_t WriteText(const char* path, const std::string& text, const char* mode)
{
    FILE* file = path ? std::fopen(path, mode) : nullptr;
    if (!file)
        return LVX_IEP_WRITE_FAILED;
    bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size();
    return std::fclose(file) == 0 && written ? 0 : LVX_IEP_WRITE_FAILED;
}

struct MultiPageFile {
    std::string path;
    std::string text;
    int32_t nextPage = 0;
    bool failFinish = false;
};

} // namespace

LVX_PLUGIN_EXPORT int32_t IEP_Init(const PlugInInitRecord* init)
{
    g_initialised = Handshake(init) == 0;
    return g_initialised ? 0 : -1;
}

LVX_PLUGIN_EXPORT int32_t IEP_Free()
{
    return 0;
}

LVX_PLUGIN_EXPORT int32_t IEP_GetPlugInInfo(const PlugInInfoRecord** info)
{
    if (!g_initialised)
        return LVX_IEP_INTERNAL;
    *info = &kInfo;
    return 0;
}

LVX_PLUGIN_EXPORT int32_t IEP_GetError(int32_t code, char* text, int32_t size)
{
    if (code != -1000 || !text || size <= 0)
        return LVX_IEP_INTERNAL;
    std::snprintf(text, static_cast<size_t>(size), "%s", "Scripted failure");
    return 0;
}

LVX_PLUGIN_EXPORT int32_t IEP_GetDefaultEncodeParams(uint32_t format, uint32_t* size, void* params)
{
    if (!size || (format != kMulti && format != kSingle))
        return LVX_IEP_BAD_PARAMETER;
    if (format == kSingle) {
        *size = 0;
        return 0;
    }
    if (!params) {
        *size = sizeof(Params);
        return 0;
    }
    if (*size != sizeof(Params))
        return LVX_IEP_BAD_PARAMS_SIZE;
    Params defaults{{sizeof(Params), 0}, 0, 3};
    std::memcpy(params, &defaults, sizeof(defaults));
    return 0;
}

LVX_PLUGIN_EXPORT int32_t IEP_ShowEncodeParamsDialog(uint32_t format, LvxWindow, void* params)
{
    if (format != kMulti || !params)
        return LVX_IEP_BAD_PARAMETER;
    // The "user" confirms at once and asks for a failure on the next encode.
    auto* block = static_cast<Params*>(params);
    block->head.flags |= 1;
    block->answer = -1000;
    return 0;
}

LVX_PLUGIN_EXPORT int32_t IEP_GetValidPixelFormats(uint32_t format, const void* params, int32_t* count,
                                                   int32_t* formats)
{
    if (int32_t answer = Scripted(params))
        return answer;
    if (!count || !formats || *count < 1)
        return LVX_IEP_BAD_PARAMETER;
    if (format == kSingle) {
        formats[0] = 40;
        *count = 1;
        return 0;
    }
    const int32_t all[] = {40, 72, 136};
    int32_t wanted = params ? static_cast<const Params*>(params)->pixelFormats : 3;
    int32_t n = 0;
    for (; n < wanted && n < 3 && n < *count; ++n)
        formats[n] = all[n];
    *count = n;
    return 0;
}

#ifndef TEST_PLUGIN_NO_ENCODE
LVX_PLUGIN_EXPORT int32_t IEP_ImageEncode(const IepDestination* destination, const void* params,
                                          const IepEncodeOptions* options, const IepImageRecord* image,
                                          const IepProgress* progress)
{
    if (int32_t answer = Scripted(params))
        return answer;
    if (!destination || !options || options->first != 0 || options->second != 1)
        return LVX_IEP_BAD_PARAMETER;
    std::string line;
    if (int32_t result = PageLine(0, image, progress, &line))
        return result;
    const int32_t written = WriteText(destination->path, line, "wb");
    return written == 0 && FailsAfterWriting(params) ? LVX_IEP_WRITE_FAILED : written;
}
#endif

LVX_PLUGIN_EXPORT int32_t IEP_ImageEncodeStart(int32_t kind, const IepDestination* destination,
                                               const IepEncodeOptions* options, LvxEncodeHandle* handle)
{
    if (kind != 1 || !destination || !destination->path || !options || !handle)
        return LVX_IEP_BAD_PARAMETER;
    if (destination->formatCode != kMulti)
        return LVX_IEP_NOT_IMPLEMENTED;
    auto* file = new (std::nothrow) MultiPageFile{destination->path, "", 0};
    if (!file)
        return LVX_IEP_INTERNAL;
    *handle = file;
    return 0;
}

LVX_PLUGIN_EXPORT int32_t IEP_ImageEncodePage(LvxEncodeHandle handle, int32_t page, const void* params,
                                              const IepImageRecord* image, const IepProgress* progress)
{
    auto* file = static_cast<MultiPageFile*>(handle);
    if (int32_t answer = Scripted(params))
        return answer;
    if (!file || page != file->nextPage)
        return LVX_IEP_BAD_PARAMETER;
    std::string line;
    if (int32_t result = PageLine(page, image, progress, &line))
        return result;
    file->text += line;
    ++file->nextPage;
    file->failFinish = file->failFinish || FailsAfterWriting(params);
    return 0;
}

#ifndef TEST_PLUGIN_NO_FINISH
LVX_PLUGIN_EXPORT int32_t IEP_ImageEncodeFinish(LvxEncodeHandle handle, const IepProgress*)
{
    auto* file = static_cast<MultiPageFile*>(handle);
    if (!file)
        return LVX_IEP_BAD_PARAMETER;
    int32_t result = WriteText(file->path.c_str(), file->text, "wb");
    if (result == 0 && file->failFinish)
        result = LVX_IEP_WRITE_FAILED;
    delete file;
    return result;
}
#endif

LVX_PLUGIN_EXPORT int32_t IEP_SetMetadata(const char* path, int32_t, const IdpMetadataItem* metadata,
                                          const IepProgress*)
{
    FILE* existing = path ? std::fopen(path, "rb") : nullptr;
    if (!existing)
        return LVX_IEP_WRITE_FAILED;
    std::fclose(existing);
    return WriteText(path, "set meta=" + Describe(metadata) + "\n", "ab");
}

#ifdef TEST_PLUGIN_AUDIO
LVX_PLUGIN_EXPORT int32_t IEP_SetAudio(const char* path, int32_t, const char* audioPath, const IepProgress*)
{
    FILE* existing = path ? std::fopen(path, "rb") : nullptr;
    if (!existing)
        return LVX_IEP_WRITE_FAILED;
    std::fclose(existing);
    if (!audioPath)
        return WriteText(path, "audio removed\n", "ab");
    std::string audio;
    if (FILE* file = std::fopen(audioPath, "rb")) {
        char buffer[256];
        audio.assign(buffer, std::fread(buffer, 1, sizeof(buffer), file));
        std::fclose(file);
    } else {
        return LVX_IEP_BAD_AUDIO;
    }
    if (audio.rfind("answer=", 0) == 0)
        return static_cast<int32_t>(std::strtol(audio.c_str() + 7, nullptr, 10));
    return WriteText(path, "audio " + audio + "\n", "ab");
}
#endif

#ifdef TEST_PLUGIN_TRANS
LVX_PLUGIN_EXPORT int32_t JPEGTrans(const char* source, const char* target, int32_t code, IdpProgressCallback,
                                    void*, char* errorText)
{
    std::string bytes;
    FILE* in = source ? std::fopen(source, "rb") : nullptr;
    if (in) {
        char buffer[65536];
        for (size_t n; (n = std::fread(buffer, 1, sizeof(buffer), in)) > 0;)
            bytes.append(buffer, n);
        std::fclose(in);
    }
    WriteText((std::string(source ? source : "") + ".trans").c_str(), "trans " + std::to_string(code) + "\n", "ab");
    if (!in || WriteText(target, bytes, "wb") != 0) {
        if (errorText)
            std::snprintf(errorText, 128, "%s", "cannot copy");
        return 0;
    }
    return 1;
}
#endif

LVX_PLUGIN_EXPORT int32_t IEP_ErrorHandler(const int32_t*)
{
    return LVX_FAULT_TELL_USER;
}

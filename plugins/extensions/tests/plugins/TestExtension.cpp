// Command and pane plug-ins for the extension hosts' tests, built in several variants
// (TEST_PLUGIN_...):
//   COMMAND            two commands: a long-form one placed in the second menu, and a
//                      short-form one whose bytes past the short form would name the second
//                      menu too (the host must read them as zero)
//   COMMAND_NO_INVOKE  lacks CXP_InvokeCommand
//   COMMAND_MUTANT     a description as LUMVEX_TEST_MUTATION breaks it
//   PANE               two panes
//   PANE_NO_START      lacks PXP_StartPane
//   PANE_MUTANT        pane records as LUMVEX_TEST_MUTATION breaks them
// What a plug-in is asked and what the host's services answer it is appended, line by line,
// to the file named by LUMVEX_TEST_REPORT; Init and Free to LUMVEX_TEST_PLUGIN_LOG.

#include "plugins/interface/LumvexPlugIn.h"

#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

void Append(const char* variable, const std::string& line)
{
    const char* path = std::getenv(variable);
    if (!path)
        return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

void Report(const std::string& line)
{
    Append("LUMVEX_TEST_REPORT", line);
}

int EnvInt(const char* name, int fallback)
{
    const char* value = std::getenv(name);
    return value ? std::atoi(value) : fallback;
}

[[maybe_unused]] std::string Mutation()
{
    const char* value = std::getenv("LUMVEX_TEST_MUTATION");
    return value ? value : "";
}


} // namespace

#define SHARED_EXPORTS(P)                                                                                              \
    LVX_PLUGIN_EXPORT int32_t P##_Init(const PlugInInitRecord* init)                                                   \
    {                                                                                                                  \
        Append("LUMVEX_TEST_PLUGIN_LOG", std::string(TEST_PLUGIN_NAME) + " init");                                     \
        return init && init->reserved == 0 ? 0 : -1;                                                                   \
    }                                                                                                                  \
    LVX_PLUGIN_EXPORT int32_t P##_Free(void)                                                                           \
    {                                                                                                                  \
        Append("LUMVEX_TEST_PLUGIN_LOG", std::string(TEST_PLUGIN_NAME) + " free");                                     \
        std::free(g_mutated);                                                                                          \
        g_mutated = nullptr;                                                                                           \
        return 0;                                                                                                      \
    }                                                                                                                  \
    LVX_PLUGIN_EXPORT int32_t P##_Help(LvxWindow, int32_t, int32_t)                                                    \
    {                                                                                                                  \
        Report("help");                                                                                                \
        return 0;                                                                                                      \
    }

#if defined(TEST_PLUGIN_COMMAND) || defined(TEST_PLUGIN_COMMAND_NO_INVOKE) || defined(TEST_PLUGIN_COMMAND_MUTANT)

namespace {

CxpCommandRecord g_commands[2];
PlugInInfoRecord g_info;
[[maybe_unused]] void* g_mutated = nullptr;

void FillCommands()
{
    std::memset(g_commands, 0, sizeof(g_commands));
    g_commands[0].flags = LVX_CXP_LONG_FORM | (EnvInt("LUMVEX_TEST_SHORTCUTS_AS_THEY_ARE", 0) ? 2u : 0u);
    g_commands[0].enable = 0x400;
    std::strcpy(g_commands[0].name, "Long");
    std::strcpy(g_commands[0].menuText, TEST_PLUGIN_NAME " long");
    std::strcpy(g_commands[0].description, "the long-form command");
    g_commands[0].iconIndex = 3;
    std::strcpy(g_commands[0].category, "tests");
    g_commands[0].placement = LVX_CXP_PLACE_SECOND;
    g_commands[1].flags = 0;
    std::strcpy(g_commands[1].name, "Short");
    std::strcpy(g_commands[1].menuText, TEST_PLUGIN_NAME " short");
    g_commands[1].iconIndex = 4;
    std::memset(g_commands[1].category, 'x', sizeof(g_commands[1].category));
    g_commands[1].placement = LVX_CXP_PLACE_SECOND;
}

// Runs the services on the first file and reports each answer.
[[maybe_unused]] void RunServices(const CxInvokeContext* context)
{
    const CxServices& s = context->services;
    const CxFileRecord* file = context->fileCount > 0 ? &context->files[0] : nullptr;
    CxImageInfo image{};
    int32_t r = s.imageInfoOfRecord(file, &image);
    Report("imageInfo " + std::to_string(r) + " " + std::to_string(image.width) + "x" + std::to_string(image.height) +
           " pages " + std::to_string(image.pageCount) + " bpp " + std::to_string(image.bitsPerPixel));
    CxPageInfo page{};
    r = s.pageInfoOfRecord(file, 0, &page);
    Report("pageInfo " + std::to_string(r) + " " + std::to_string(page.width) + "x" + std::to_string(page.height));
    r = s.pageInfoOfRecord(file, 5, &page);
    Report("missingPage " + std::to_string(r));
    r = s.imageInfoOfPath("/nonexistent/picture.pnm", &image);
    Report("unreadable " + std::to_string(r));

    CxDecodeRequest decode{};
    decode.flags = LVX_CX_DECODE_FIT;
    decode.width = 100;
    decode.height = 50;
    r = s.decodeOfRecord(file, &decode);
    int32_t width = 0, height = 0;
    if (decode.dib) {
        std::memcpy(&width, static_cast<const char*>(decode.dib) + 4, 4);
        std::memcpy(&height, static_cast<const char*>(decode.dib) + 8, 4);
    }
    Report("decode " + std::to_string(r) + " " + std::to_string(width) + "x" + std::to_string(height));

    const char* output = std::getenv("LUMVEX_TEST_OUTPUT");
    if (decode.dib && output) {
        uint32_t headerSize = 0;
        std::memcpy(&headerSize, decode.dib, 4);
        uint16_t bits = 0;
        std::memcpy(&bits, static_cast<const char*>(decode.dib) + 14, 2);
        uint32_t colours = bits <= 8 ? (1u << bits) : 0;
        const char* pixels = static_cast<const char*>(decode.dib) + headerSize + colours * 4;
        r = s.encodeBitmap(decode.dib, pixels, QORSTD_FORMAT_PNG, nullptr, output, nullptr, nullptr);
        Report("encode " + std::to_string(r));
    }
    std::free(decode.dib);

    int32_t count = 0;
    r = s.listEncoderFormats(&count, nullptr);
    std::string names;
    if (r == 0 && count > 0) {
        auto** formats = static_cast<const IEP_FormatInfoS**>(std::calloc(count, sizeof(IEP_FormatInfoS*)));
        s.listEncoderFormats(&count, formats);
        for (int32_t i = 0; i < count; ++i)
            names += std::string(" ") + formats[i]->shortName;
        std::free(formats);
    }
    Report("formats " + std::to_string(r) + names);
    Report("nullCount " + std::to_string(s.listEncoderFormats(nullptr, nullptr)));
    uint32_t size = 0;
    Report("noEncoder " + std::to_string(s.getDefaultEncodeParams(0x12345678, &size, nullptr)));
    CxFieldRequest field{};
    field.name = "Description";
    Report("getProperty " + std::to_string(s.getPropertyOfRecord(file, 0, &field)));
    const char text[] = {'n', 'o', ' ', 'e', 'n', 'd'};
    field.data = const_cast<char*>(text);
    field.size = sizeof(text);
    field.kind = LVX_CX_FIELD_TEXT;
    Report("unterminated " + std::to_string(s.setPropertyOfPath(file ? file->path : "", 0, &field)));
    field.data = const_cast<char*>("fine");
    field.size = 5;
    Report("setProperty " + std::to_string(s.setPropertyOfPath(file ? file->path : "", 0, &field)));

    CxChooseFilter filter{12, LVX_CX_CHOOSE_NO_FOLDERS, 0};
    CxChooseRequest choose{};
    choose.applyFilter = 1;
    choose.filter = &filter;
    choose.title = "Pick";
    r = s.chooseItems(&choose);
    std::string chosen;
    for (const char* p = choose.result; p && *p; p += std::strlen(p) + 1)
        chosen += std::string(" ") + p;
    std::free(choose.result);
    Report("choose " + std::to_string(r) + chosen);
}

} // namespace

SHARED_EXPORTS(CXP)

LVX_PLUGIN_EXPORT int32_t CXP_GetPlugInInfo(const PlugInInfoRecord** info)
{
    FillCommands();
    std::memset(&g_info, 0, sizeof(g_info));
    g_info.version = LVX_PLUGIN_INTERFACE_VERSION;
    std::strcpy(g_info.description, "Test commands " TEST_PLUGIN_NAME);
    g_info.iconIndex = 1;
    g_info.formatCount = 2;
    g_info.formats = g_commands;
#ifdef TEST_PLUGIN_COMMAND_MUTANT
    const std::string mutation = Mutation();
    std::free(g_mutated);
    g_mutated = nullptr;
    if (mutation == "negative-count") {
        g_info.formatCount = static_cast<uint32_t>(-3);
    } else if (mutation == "huge-count") {
        g_info.formatCount = 1000000;
    } else if (mutation == "null-records") {
        g_info.formats = nullptr;
    } else if (mutation == "short-last") {
        // The block ends where the last, short record's first 236 bytes do.
        g_mutated = std::malloc(sizeof(CxpCommandRecord) + LVX_CXP_SHORT_RECORD_SIZE);
        std::memcpy(g_mutated, g_commands, sizeof(CxpCommandRecord) + LVX_CXP_SHORT_RECORD_SIZE);
        g_info.formats = g_mutated;
    }
#endif
    *info = &g_info;
    return 0;
}

#ifndef TEST_PLUGIN_COMMAND_NO_INVOKE
LVX_PLUGIN_EXPORT int32_t CXP_InvokeCommand(const CxInvokeContext* context, int32_t* result)
{
    Report("invoke " + std::to_string(context->magic) + " command " + std::to_string(context->commandIndex) +
           " files " + std::to_string(context->fileCount) + " owner " + (context->owner ? "set" : "null"));
    for (int32_t i = 0; i < context->fileCount; ++i)
        Report("file " + std::to_string(context->files[i].flags) + " " + std::to_string(context->files[i].imageType) +
               " " + context->files[i].path);
    if (EnvInt("LUMVEX_TEST_RUN_SERVICES", 0))
        RunServices(context);
    *result = EnvInt("LUMVEX_TEST_RESULT_VALUE", 0);
    return EnvInt("LUMVEX_TEST_ANSWER", 0);
}
#endif

#else // the pane variants

namespace {

PxpPaneRecord g_panes[2];
const PxpPaneRecord* g_panePointers[2];
PxpInfoRecord g_info;
[[maybe_unused]] void* g_mutated = nullptr;

intptr_t Notify(LvxWindow pane, const PxpNotification* notification)
{
    auto* window = static_cast<QWidget*>(pane);
    const std::string name = window->objectName().toStdString();
    Report("notify " + name + " " + std::to_string(notification->code));
    if (notification->code == LVX_PXP_QUERY_CLOSE)
        return EnvInt("LUMVEX_TEST_ANSWER1", 0);
    if (notification->code == LVX_PXP_CONFIRM_CLOSE)
        return EnvInt("LUMVEX_TEST_ANSWER2", 1);
    return 0;
}

int32_t PreTranslate(LvxWindow pane, const LvxMessage* message)
{
    auto* window = static_cast<QWidget*>(pane);
    Report("key " + window->objectName().toStdString() + " " + std::to_string(message->wParam));
    return message->wParam == 'K' ? 1 : 0;
}

[[maybe_unused]] const PxpPaneCalls kCalls = {sizeof(PxpPaneCalls), &Notify, &PreTranslate};

// The services' answers for a null context, slot 3 and the selection of the given one.
[[maybe_unused]] void RunServices(const PxpStartRecord* record)
{
    const PxpServices& s = record->services;
    char* paths = nullptr;
    Report("nullSelected " + std::to_string(s.getSelectedPaths(nullptr, &paths)));
    Report("nullFocused " + std::to_string(s.getFocusedPath(nullptr, &paths)));
    CxFieldRequest field{};
    Report("nullProperty " + std::to_string(s.getProperty(nullptr, "x", 0, &field)));
    CxDecodeRequest decode{};
    Report("nullThumbnail " + std::to_string(s.decodeThumbnail(nullptr, "x", &decode)));
    Report("nullOpen " + std::to_string(s.openPaths(nullptr, "x\0")));
    Report("nullList " + std::to_string(s.openPaths(record->hostContext, nullptr)));
    Report("slot3 " + std::to_string(s.reserved3(1, 2, 3)));
    int32_t r = s.getSelectedPaths(record->hostContext, &paths);
    std::string list;
    for (const char* p = paths; p && *p; p += std::strlen(p) + 1)
        list += std::string(" ") + p;
    std::free(paths);
    Report("selected " + std::to_string(r) + list);
    char* focused = nullptr;
    r = s.getFocusedPath(record->hostContext, &focused);
    Report("focused " + std::to_string(r) + " " + (focused ? focused : "none"));
    std::free(focused);
    decode.width = 100;
    decode.height = 50;
    r = s.decodeFitOfPath("/nonexistent/picture.pnm", &decode);
    Report("decodeMissing " + std::to_string(r));
}

} // namespace

SHARED_EXPORTS(PXP)

LVX_PLUGIN_EXPORT int32_t PXP_GetPlugInInfo(const PxpInfoRecord** info)
{
    std::memset(g_panes, 0, sizeof(g_panes));
    for (int i = 0; i < 2; ++i) {
        g_panes[i].length = sizeof(PxpPaneRecord);
        std::snprintf(g_panes[i].menuText, sizeof(g_panes[i].menuText), "%s pane %d", TEST_PLUGIN_NAME, i);
        g_panes[i].iconIndex = 10 + i;
        g_panes[i].placement = i == 0 ? 0 : LVX_CXP_PLACE_SECOND;
        g_panePointers[i] = &g_panes[i];
    }
    std::memset(&g_info, 0, sizeof(g_info));
    g_info.size = 64;
    g_info.version = LVX_PLUGIN_INTERFACE_VERSION;
    g_info.reserved = 0x5A5A5A5A;
    std::strcpy(g_info.description, "Test panes " TEST_PLUGIN_NAME);
    g_info.iconIndex = 2;
    g_info.paneCount = 2;
    g_info.panes = g_panePointers;
#ifdef TEST_PLUGIN_PANE_MUTANT
    const std::string mutation = Mutation();
    std::free(g_mutated);
    g_mutated = nullptr;
    if (mutation == "short-length") {
        g_panes[1].length = 100;
    } else if (mutation == "huge-length") {
        g_panes[1].length = 0x7FFFFFFF;
    } else if (mutation == "negative-count") {
        g_info.paneCount = static_cast<uint32_t>(-2);
    } else if (mutation == "null-pane") {
        g_panePointers[1] = nullptr;
    } else if (mutation == "null-array") {
        g_info.panes = nullptr;
    } else if (mutation == "long-record") {
        // A record of 200 bytes whose own tail the host keeps; the block ends there.
        g_mutated = std::malloc(200);
        std::memset(g_mutated, 0x77, 200);
        std::memcpy(g_mutated, &g_panes[1], sizeof(PxpPaneRecord));
        static_cast<PxpPaneRecord*>(g_mutated)->length = 200;
        g_panePointers[1] = static_cast<const PxpPaneRecord*>(g_mutated);
    }
#endif
    *info = &g_info;
    return 0;
}

#ifndef TEST_PLUGIN_PANE_NO_START
LVX_PLUGIN_EXPORT int32_t PXP_StartPane(PxpStartRecord* record)
{
    Report("start " + std::to_string(record->paneIndex) + " magic " + std::to_string(record->magic));
    if (EnvInt("LUMVEX_TEST_START_FAILS", 0))
        return -1;
    auto* window = new QWidget(static_cast<QWidget*>(record->parent));
    window->setObjectName(QString::fromLatin1("pane%1").arg(record->paneIndex));
    record->pane = window;
    record->calls = &kCalls;
    if (EnvInt("LUMVEX_TEST_RUN_SERVICES", 0))
        RunServices(record);
    return 0;
}
#endif

LVX_PLUGIN_EXPORT int32_t PXP_PreTranslateMessage(LvxWindow pane, const LvxMessage* message)
{
    return PreTranslate(pane, message);
}

#endif

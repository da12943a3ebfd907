// A stand-in of the print-layout program, "CX_Tessaline31.zpm", for the stand-alone host's
// tests: command 0 appends what it was given and what each of the host's four services answers
// for its file, line by line, to the file named by LUMVEX_TEST_REPORT, then sets a result the
// host must not act on.

#include "plugins/interface/LumvexPlugIn.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

PlugInInfoRecord g_info;
CxpCommandRecord g_command;

void Report(const std::string& line)
{
    const char* path = std::getenv("LUMVEX_TEST_REPORT");
    if (!path)
        return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

std::string DibSize(const void* dib)
{
    if (!dib)
        return "none";
    int32_t width = 0, height = 0;
    std::memcpy(&width, static_cast<const char*>(dib) + 4, 4);
    std::memcpy(&height, static_cast<const char*>(dib) + 8, 4);
    return std::to_string(width) + "x" + std::to_string(height);
}

} // namespace

LVX_PLUGIN_EXPORT int32_t CXP_Init(const PlugInInitRecord* init)
{
    if (!init || init->reserved != 0)
        return -1;
    std::memset(&g_info, 0, sizeof g_info);
    g_info.version = LVX_PLUGIN_INTERFACE_VERSION;
    std::strcpy(g_info.description, "Print layout");
    g_info.formatCount = 1;
    g_info.formats = &g_command;
    std::memset(&g_command, 0, sizeof g_command);
    std::strcpy(g_command.name, "Layout");
    std::strcpy(g_command.menuText, "Print layout");
    return 0;
}

LVX_PLUGIN_EXPORT int32_t CXP_Free(void)
{
    return 0;
}

LVX_PLUGIN_EXPORT int32_t CXP_GetPlugInInfo(const PlugInInfoRecord** info)
{
    if (!info)
        return -1;
    *info = &g_info;
    return 0;
}

LVX_PLUGIN_EXPORT int32_t CXP_ShowPlugInDialog(LvxWindow)
{
    return 0;
}

LVX_PLUGIN_EXPORT int32_t CXP_Help(LvxWindow, int32_t, int32_t)
{
    return 0;
}

LVX_PLUGIN_EXPORT int32_t CXP_InvokeCommand(const CxInvokeContext* context, int32_t* result)
{
    if (!context || context->magic != LVX_CX_INVOKE_MAGIC)
        return -1;
    Report("command " + std::to_string(context->commandIndex) + " files " + std::to_string(context->fileCount));
    for (int32_t i = 0; i < context->fileCount && context->files; ++i)
        Report("file [" + std::string(context->files[i].path ? context->files[i].path : "(null)") + "] flags " +
               std::to_string(context->files[i].flags));
    const CxServices& s = context->services;
    Report(std::string("services ") + (s.imageInfoOfRecord ? "record " : "") + (s.imageInfoOfPath ? "info " : "") +
           (s.decodeEntryOfPath ? "decode " : "") + (s.decodeOfPath ? "options " : "") +
           (s.getPropertyOfPath ? "property" : ""));
    const char* path = context->fileCount > 0 && context->files ? context->files[0].path : "";
    if (s.imageInfoOfPath) {
        CxImageInfo info{};
        Report("info " + std::to_string(s.imageInfoOfPath(path, &info)));
    }
    for (auto [name, call] : {std::pair{"decode", s.decodeEntryOfPath}, std::pair{"options", s.decodeOfPath}}) {
        if (!call)
            continue;
        CxDecodeRequest request{};
        request.width = 10;
        request.height = 5;
        const int32_t answer = call(path, &request);
        Report(std::string(name) + " " + std::to_string(answer) + " " + DibSize(request.dib));
        std::free(request.dib);
    }
    if (s.getPropertyOfPath) {
        CxFieldRequest field{};
        field.name = "Description";
        Report("property " + std::to_string(s.getPropertyOfPath(path, 0, &field)));
    }
    *result = 3;
    return 0;
}

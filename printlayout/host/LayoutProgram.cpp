#include "printlayout/host/LayoutProgram.h"

#include "plugins/extensions/ExtensionServices.h"
#include "plugins/host/ExtensionPlugIns.h"
#include "plugins/host/PlugInManager.h"
#include "printlayout/host/FileTypeRegistration.h"
#include "printlayout/host/HostSwitches.h"

#include <strings.h>

#include <cstdio>

namespace tessaline {

namespace {

int32_t HostImageInfo(const char* path, CxImageInfo* info)
{
    return extensions::ImageInfoOfPath(path, info, extensions::kCommandCodes);
}

int32_t HostDecode(const char* path, CxDecodeRequest* request)
{
    return extensions::DecodeOfPath(path, request, extensions::kCommandCodes, {true, 1.0});
}

int32_t HostDecodeWithOptions(const char* path, CxDecodeRequest* request)
{
    return extensions::DecodeOfPath(path, request, extensions::kCommandCodes, {false, 1.0});
}

int32_t NoProperty(const char*, int32_t, CxFieldRequest*)
{
    return -13;
}

bool IsProgramModule(const CX_PlugIn& plugIn)
{
    return strcasecmp(plugIn.GetFileName().c_str(), kLayoutProgramModule) == 0;
}

int RunRegistration(const HostSwitches& switches)
{
    std::string message;
    LONG status = ERROR_SUCCESS;
    switch (switches.action) {
    case HostAction::Install:
        status = InstallProjectFileType(switches.folder);
        if (status != ERROR_SUCCESS)
            message = "The project file type could not be registered for the folder \"" + switches.folder + "\".";
        break;
    case HostAction::Uninstall:
        status = UninstallProjectFileType();
        break;
    case HostAction::SetRegKey:
        // Missing parts write nothing.
        if (switches.complete)
            status = SetProductValue(switches.key, switches.valueName, switches.data, &message);
        break;
    case HostAction::RunProgram:
        break;
    }
    if (!message.empty())
        std::fprintf(stderr, "%s\n", message.c_str());
    return status == ERROR_SUCCESS ? 0 : 1;
}

} // namespace

CxServices LayoutProgramServices()
{
    CxServices services{};
    services.imageInfoOfPath = &HostImageInfo;
    services.decodeEntryOfPath = &HostDecode;
    services.decodeOfPath = &HostDecodeWithOptions;
    services.getPropertyOfPath = &NoProperty;
    return services;
}

bool RunLayoutProgram(PlugInManager& manager, const std::string& file)
{
    Table<CX_PlugIn> commands;
    manager.GetCommandPlugIns(commands);
    CX_PlugIn* program = nullptr;
    for (int i = 0; i < commands.GetCount() && !program; ++i) {
        CX_PlugIn* plugIn = commands[i];
        if (plugIn && IsProgramModule(*plugIn))
            program = plugIn;
    }
    if (!program)
        return false;

    CxFileRecord record{};
    record.flags = LVX_CX_ENTRY_FILE | LVX_CX_ENTRY_PICTURE;
    record.path = file.c_str();
    CxInvokeContext context{};
    context.magic = LVX_CX_INVOKE_MAGIC;
    context.commandIndex = 0;
    context.fileCount = 1;
    context.files = &record;
    context.services = LayoutProgramServices();

    extensions::HoldServiceManager(&manager);
    program->AddUse();
    bool ran = false;
    if (program->IsLoaded() || program->Load() == PlugIn::kLoaded) {
        if (program->GetCommandCount() > 0) {
            int32_t result = 0;
            program->InvokeCommand(&context, &result);
            ran = true;
        }
    }
    if (program->ReleaseUse() == 0)
        program->Unload();
    extensions::ReleaseServiceManager(&manager);
    return ran;
}

int RunTessalineHost(const std::vector<std::string>& args, const HostEnvironment& environment)
{
    const HostSwitches switches = ParseHostSwitches(args);
    if (switches.action != HostAction::RunProgram)
        return RunRegistration(switches);

    PlugInManager manager;
    try {
        PlugInHostRecord host;
        host.companyName = kHostCompanyName;
        host.productName = kHostProductName;
        manager.Init(host);
        manager.BeginUnattended();
        if (environment.scan)
            environment.scan(manager);
        else
            manager.ScanFolders(kHostPlugInKinds);
        if (manager.LoadPlugInByName(kStandardPlugInModule) != 0 && environment.warn)
            environment.warn(std::string("Failed to load ") + kStandardPlugInModule);
    } catch (...) {
        // The start goes on with what was loaded.
        if (environment.warn)
            environment.warn(kInternalErrorText);
    }
    manager.DestroyWindow();
    // A missing program ends the host without a word.
    RunLayoutProgram(manager, switches.file);
    manager.Shutdown();
    return 0;
}

} // namespace tessaline

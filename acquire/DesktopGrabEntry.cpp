#include "acquire/DesktopGrabEntry.h"

#include "platform/files/Paths.h"
#include "platform/modules/Module.h"

namespace {

StartDesktopGrabProc& Bound()
{
    static StartDesktopGrabProc entry = nullptr;
    return entry;
}

} // namespace

void BindDesktopGrab(StartDesktopGrabProc entry)
{
    Bound() = entry;
}

std::string DesktopGrabLibraryPath()
{
    return files::Join(modules::ProgramFolder(), kDesktopGrabLibrary);
}

StartDesktopGrabProc DesktopGrabEntry(std::string* error)
{
    if (Bound())
        return Bound();
    // Never freed: a capture thread of the library may outlive any one caller.
    static modules::ModuleHandle library = nullptr;
    if (!library)
        library = modules::LoadModule(DesktopGrabLibraryPath(), error);
    if (!library)
        return nullptr;
    return reinterpret_cast<StartDesktopGrabProc>(modules::FindExport(library, "StartDesktopGrab"));
}

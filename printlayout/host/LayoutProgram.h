#pragma once
// The run of the print-layout program from the stand-alone host: command 0 of the outside
// command plug-in "CX_Tessaline31.zpm", given one file record (the project on the command line,
// or an empty name) and the host's picture services, and the host's whole start.
//
// Threads: the user-interface thread; the program calls the services from it during the call.

#include "plugins/interface/LumvexPlugIn.h"

#include <functional>
#include <string>
#include <vector>

class PlugInManager;

namespace tessaline {

inline constexpr char kLayoutProgramModule[] = "CX_Tessaline31.zpm";
inline constexpr char kStandardPlugInModule[] = "IDE_QORStd.zpm";
inline constexpr char kHostCompanyName[] = "Qor Systems";
inline constexpr char kHostProductName[] = "Tessaline";
inline constexpr char kInternalErrorText[] = "Tessaline ha generado un error interno.\n\nReinicie Tessaline.";
// Decoders, encoders and command plug-ins.
inline constexpr int kHostPlugInKinds = 28;

// The services the program is given: picture information, a decode that always takes the
// request's size, one that takes it only with the fit flag, and a property read that answers
// -13; every other service is left out.
CxServices LayoutProgramServices();

// Runs command 0 of the program's module among the manager's command plug-ins with the file;
// false when the module is not there or cannot be loaded. The command's result is not used.
bool RunLayoutProgram(PlugInManager& manager, const std::string& file);

// What the start needs from outside: where the plug-ins are looked for, and the message boxes
// (warning text) it shows.
struct HostEnvironment {
    std::function<void(PlugInManager& manager)> scan;
    std::function<void(const std::string& text)> warn;
};

// The host's start for the arguments after the program's name: a registration switch is run
// alone; otherwise the plug-ins are started and the program run. The process's exit code:
// 0, or 1 when a registration switch failed (its message written to standard error).
int RunTessalineHost(const std::vector<std::string>& args, const HostEnvironment& environment);

} // namespace tessaline

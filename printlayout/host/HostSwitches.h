#pragma once
// The command line of the stand-alone print-layout host. A switch counts only as a whole
// argument, so that a file whose name holds a switch's letters is just a file:
//   -Install <folder>                     registers the project file type for the program in
//                                         the folder
//   -Uninstall                            removes the program's registration
//   -SetRegKey -K <key> -U <name> -V <data> [-END]
//                                         writes one of the product's settings
// The first of them present wins, in that order. Without one, the first argument that is no
// switch is the project the print-layout program opens.

#include <string>
#include <vector>

namespace tessaline {

enum class HostAction { RunProgram, Install, Uninstall, SetRegKey };

struct HostSwitches {
    HostAction action = HostAction::RunProgram;
    std::string folder;                  // -Install
    std::string key, valueName, data;    // -SetRegKey
    bool complete = false;               // -SetRegKey: key, name and data were all given
    std::string file;                    // RunProgram: "" when none
};

// args: the arguments after the program's name.
HostSwitches ParseHostSwitches(const std::vector<std::string>& args);

} // namespace tessaline

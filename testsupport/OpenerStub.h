#pragma once
// The desktop's opener for tests of links: while the object lives, what the program asks the
// desktop to open ($LUMVEX_OPEN_PROGRAM) is a script that notes each target, one a line.

#include "testsupport/TempDir.h"

#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include <sys/stat.h>

namespace testsupport {

class OpenerStub {
public:
    OpenerStub()
    {
        const std::string script = folder_.file("opener.sh");
        std::ofstream(script) << "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" << folder_.file("opened.txt") << "'\n";
        chmod(script.c_str(), 0755);
        setenv("LUMVEX_OPEN_PROGRAM", script.c_str(), 1);
    }
    ~OpenerStub() { unsetenv("LUMVEX_OPEN_PROGRAM"); }
    OpenerStub(const OpenerStub&) = delete;
    OpenerStub& operator=(const OpenerStub&) = delete;

    // The targets opened so far, in order.
    std::vector<std::string> Opened() const
    {
        std::vector<std::string> lines;
        std::ifstream in(folder_.file("opened.txt"));
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

private:
    TempDir folder_;
};

}  // namespace testsupport

#include "printlayout/composer/Switches.h"

#include <cstdlib>

DesignerOptions ParseDesignerOptions(const std::string& line)
{
    DesignerOptions options;
    if (line.find('-') == std::string::npos)
        return options;
    options.parsed = true;
    std::size_t position = 0;
    for (;;) {
        const std::size_t i = line.find('-', position);
        if (i == std::string::npos || i + 1 >= line.size())
            break;
        const std::size_t next = line.find('-', i + 1);
        const bool last = next == std::string::npos;
        const std::size_t end = last ? line.size() : next;
        const char letter = line[i + 1];
        if (letter == 'C' || letter == 'H' || letter == 'T') {
            if (end <= i + 2)
                break;
            const std::string value = line.substr(i + 2, end - (i + 2));
            if (letter == 'C')
                options.callerWindow = std::atol(value.c_str());
            else if (letter == 'H')
                options.helpPath = value;
            else
                options.startTemplate = value;
            position = i + 2;
        } else {
            if (letter == 'A')
                options.aFlag = 1;
            else if (letter == 'E')
                options.handOver = 1;
            position = i + 1;
        }
        if (last)
            break;
    }
    return options;
}

// Writes the paper-type catalogue an installation gives ("Styles.pff") from its table:
//
//   papersheet-catalogue <table> <catalogue>
//
// One type a line: the unit ("in" or "mm"), the portrait width and height, then the name, each
// after a tab; lines that begin with '#' and empty lines are skipped. The catalogue is written
// by the page type's own writer, so the pages read it back exactly. A bad line or a failed write
// ends with status 1 and leaves no catalogue.

#include "printlayout/engine/Units.h"
#include "printlayout/papersheet/PaperTypes.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

bool ParseLine(const std::string& line, papersheet::PaperType* type)
{
    std::istringstream fields(line);
    std::string unit, width, height;
    if (!std::getline(fields, unit, '\t') || !std::getline(fields, width, '\t') ||
        !std::getline(fields, height, '\t') || !std::getline(fields, type->name) || type->name.empty())
        return false;
    type->unit = unit == "in" ? engine::UNIT_INCH : unit == "mm" ? engine::UNIT_MILLIMETRE : 0;
    char* end = nullptr;
    type->width = std::strtod(width.c_str(), &end);
    const bool widthRead = end && *end == '\0';
    type->height = std::strtod(height.c_str(), &end);
    return type->unit != 0 && widthRead && end && *end == '\0' && type->width > 0 && type->height > 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: papersheet-catalogue <table> <catalogue>\n");
        return 1;
    }
    std::ifstream table(argv[1]);
    if (!table) {
        std::fprintf(stderr, "papersheet-catalogue: %s cannot be read\n", argv[1]);
        return 1;
    }
    std::vector<papersheet::PaperType> types;
    int number = 0;
    for (std::string line; std::getline(table, line);) {
        ++number;
        if (line.empty() || line.front() == '#')
            continue;
        papersheet::PaperType type;
        if (!ParseLine(line, &type)) {
            std::fprintf(stderr, "%s:%d: not a paper type\n", argv[1], number);
            return 1;
        }
        types.push_back(type);
    }
    if (types.empty() || papersheet::WriteCatalogue(types, argv[2]) != 1) {
        std::fprintf(stderr, "papersheet-catalogue: %s was not written\n", argv[2]);
        return 1;
    }
    return 0;
}

#include "onlineservices/StaticPageTable.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"

#include <cstdio>
#include <sstream>

namespace veltora {

namespace {

constexpr std::size_t kLineLimit = 259;

// "%06d%[^\n]": a number of at most six characters, then the rest of the line.
bool ParseLine(const std::string& line, int* status, std::string* page)
{
    char number[7] = {};
    int consumed = 0;
    if (std::sscanf(line.c_str(), "%6[-+0-9]%n", number, &consumed) != 1)
        return false;
    if (std::sscanf(number, "%d", status) != 1)
        return false;
    *page = line.substr(static_cast<std::size_t>(consumed));
    return !page->empty();
}

void InsertDefaults(const std::string& path, StaticPageTable& table)
{
    const std::string pages = files::Join(files::ParentPath(path), "StaticPages");
    table.emplace(0, files::Join(pages, "cannot_connect.htm"));
    table.emplace(-1, files::Join(pages, "chose_not_to_connect.htm"));
}

} // namespace

void LoadStaticPageTable(const std::string& path, StaticPageTable& table)
{
    table.clear();
    std::string text;
    if (files::ReadWholeFile(path, &text, std::size_t(1) << 20) != ERROR_SUCCESS) {
        InsertDefaults(path, table);
        SaveStaticPageTable(path, table);
        return;
    }
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line) && line.size() <= kLineLimit) {
        int status = 0;
        std::string page;
        if (ParseLine(line, &status, &page) && status >= -1)
            table.emplace(status, page);
    }
}

bool SaveStaticPageTable(const std::string& path, const StaticPageTable& table)
{
    std::string text;
    char number[16];
    for (const auto& [status, page] : table) {
        std::snprintf(number, sizeof number, "%06d", status);
        text += number;
        text += page;
        text += '\n';
    }
    return files::AtomicWriteFile(path, text) == ERROR_SUCCESS;
}

} // namespace veltora

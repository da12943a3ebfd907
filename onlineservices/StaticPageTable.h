#pragma once
// The static-page table's file "StaticDefault.dat": one line per status in ascending order,
// the status written "%06d" directly followed by the page's path.

#include <map>
#include <string>

namespace veltora {

using StaticPageTable = std::map<int, std::string>;

// Replaces the table by the file's lines (the first line of a status wins; statuses below -1
// and lines that do not begin with a number are skipped; a line longer than 259 bytes ends
// the reading). A file that cannot be read gives the two default pages in the folder
// "StaticPages" beside it, and the file is written.
void LoadStaticPageTable(const std::string& path, StaticPageTable& table);
// Whether Load reads the status back as itself: "%06d" writes it in six characters and it
// is not below -1 (from -1 to 999999).
inline bool StatusReadsBack(int status)
{
    return status >= -1 && status <= 999999;
}

// Replaces the file in one step (a temporary file renamed over it); false when it cannot be written (the table is unchanged).
bool SaveStaticPageTable(const std::string& path, const StaticPageTable& table);

} // namespace veltora

#pragma once
// What the edit panel's tests share: the values stored under a sheet's key of the editing
// library's settings, read with the sqlite3 tool from the private user store, and a sheet of
// test pages that answers its own preview-bar defaults.

#include "editing/testing/TestSheet.h"
#include "testsupport/TempDir.h"
#include "testsupport/Tools.h"

#include <cstdlib>
#include <string>
#include <vector>

namespace paneltest {

// "name=hex bytes|..." of the values under "...\Version 1.0\<sheet>", in name order; "" when
// there are none.
inline std::string StoredValues(const std::string& sheet)
{
    testsupport::TempDir folder("lumvex-panel");
    const std::string query = "SELECT coalesce(group_concat(n || '=' || d, '|'), '') FROM (SELECT v.name AS n, "
                              "hex(v.data) AS d FROM vals v JOIN keys k ON v.key = k.id JOIN keys p ON k.parent = "
                              "p.id WHERE p.name = 'Version 1.0' AND k.name = '" +
                              sheet + "' ORDER BY v.name);";
    std::string out =
        testsupport::RunTool({"sqlite3", std::getenv("LUMVEX_USER_SETTINGS"), query}, "", folder.file("out.txt"));
    while (!out.empty() && out.back() == '\n')
        out.pop_back();
    return out;
}

// Every value of the user store, for telling that nothing was written.
inline std::string AllValues()
{
    testsupport::TempDir folder("lumvex-panel");
    std::string out = testsupport::RunTool(
        {"sqlite3", std::getenv("LUMVEX_USER_SETTINGS"), "SELECT key, name, hex(data) FROM vals ORDER BY key, name;"},
        "", folder.file("out.txt"));
    return out;
}

// A sheet whose defaults are those of the sharpness sheet: the bar off, zoom 17.
class SharpnessLikeSheet : public TestSheet {
public:
    explicit SharpnessLikeSheet(const char* name = "Sharpness") : TestSheet(name, 40, {{40}}) {}
    int GetDefaultPreviewZoom() override { return 17; }
};

} // namespace paneltest

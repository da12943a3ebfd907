#pragma once
// Where the composer finds templates and puts new ones: the installed templates folder (the
// machine's "TemplateDir", which belongs to root in every installation) and the user's own
// beside it (engine/OwnFolders.h). User-interface thread.

#include <string>
#include <vector>

// The installed templates folder; "" when the machine names none.
std::string InstalledTemplateFolder();
// The folders the template trees list, the installed one first, with the names their top items
// show: the user's own folder is listed once it exists.
struct ListedTemplateFolders {
    std::vector<std::string> roots;
    std::vector<std::string> names;
};
ListedTemplateFolders TemplateFoldersToList();
// Whether this user may add files to the folder (tried, not read from its mode).
bool CanAddFilesTo(const std::string& folder);
// Where a new template or an imported package goes: the installed folder when this user may add
// files to it, else the user's own folder, made when missing; "" when the machine names no
// installed folder or neither can be had.
std::string TemplateFolderForNew();

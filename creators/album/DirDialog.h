#pragma once
// CDirDialog: the folder chooser of the creators' option pages, over Qt's own file dialog
// showing folders only. With a root, only that folder and the folders below it can be chosen;
// with an initial folder, the dialog opens there.
//
// Threads: the user-interface thread.

#include <string>

class CDirDialog {
public:
    CDirDialog() = default;
    virtual ~CDirDialog() = default;

    // True with the chosen folder in path; after a cancel, path is as it was.
    bool Browse();

    std::string path;
    std::string root;
    std::string initialFolder;
    std::string title; // "Open" when empty
    int imageIndex = -1;
};

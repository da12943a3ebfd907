#pragma once
// The move/copy dialog's folder tree in the browser: a folder tree control over a folder model
// of the catalogue context's top folder, so that the catalogue's and the virtual folders show
// as in the window's own tree.
//
// Threads: user-interface thread.

#include "dialogs/MoveCopyFilesToDlg.h"

#include <memory>

class CDataManagerContext;
class IBrowser;
class QWidget;

// Null when the context has no top folder (the dialog then shows the file system's folders).
std::unique_ptr<IMoveCopyFolderTree> MakeMoveCopyFolderTree(QWidget* parent, CDataManagerContext* context,
                                                            IBrowser* owner);

#pragma once
// Add image's picture: the chooser opened in the designer's "ImageDir", the folder shown at
// OK stored back there, and the first chosen file when it still exists.
//
// Threads: the user-interface thread.

#include <functional>
#include <string>

class CItemSelectorDlg;
class PlugInManager;
class QWidget;

// How the dialog runs: exec by default; tests answer it in place of the user.
using ItemSelectorRunner = std::function<int(CItemSelectorDlg&)>;
void SetItemSelectorRunner(ItemSelectorRunner runner);

// False on Cancel, without a chosen file or when the file is gone.
bool ChoosePictureFile(PlugInManager& manager, QWidget* parent, std::string* path);

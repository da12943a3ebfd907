#pragma once
// Picture files for the editor window's tests: a plug-in manager over the standard picture
// plug-in, and BMP and multi-page TIFF files written through it; and the window's menus as the
// user opens them.

#include "imaging/Dib.h"
#include "testsupport/TempDir.h"

#include <QString>

#include <initializer_list>
#include <memory>
#include <string>

class CommandFrame;
class PlugInManager;
class QAction;
class QFileDialog;

namespace editortest {

// A manager over a private copy of the plug-in, for one test; it must outlive the windows
// that use it.
class TestPlugIns {
public:
    TestPlugIns();
    // Over these modules instead.
    explicit TestPlugIns(std::initializer_list<const char*> modules);
    ~TestPlugIns();
    PlugInManager& Get() { return *manager_; }
    // The folder the manager loaded its copies of the modules from.
    std::string Folder() const { return plugIns_.path(); }

private:
    testsupport::TempDir plugIns_{"editor-plugins"};
    testsupport::TempDir journal_{"editor-journal"};
    std::unique_ptr<PlugInManager> manager_;
};
// A 24-bit picture whose pixels follow the seed.
Dib* MakePicture(int width, int height, int seed);
// Writes a BMP (or, with pages above 1, a TIFF of that many pages, seeds seed, seed + 1 ...).
std::string WritePictureFile(PlugInManager& manager, const std::string& path, int width, int height, int seed,
                             int pages = 1);
// The bytes of a file.
std::string ReadBytes(const std::string& path);
// Whether the pictures hold the same pixels.
bool SamePixels(const Dib& a, const Dib& b);

// A menu item's text as a path names it: without its mnemonic ("檔案(&F)" is "檔案", "Cu&t" is
// "Cut") and without the keys after a tab.
QString MenuPathText(const QAction& item);

// The item at the end of a path of menu titles ("檔案", "另存新檔...", as MenuPathText gives
// them), each menu opened in turn as the user opens it, so that its items show
// their states, and closed again; null (with a failure) when one is missing. Triggering the
// item is choosing it: a greyed one does nothing.
QAction* MenuItem(CommandFrame& frame, std::initializer_list<const char*> path);

// Types the name into a file dialog's name box as the user does: the file the dialog's list
// had chosen (the proposed one, when it is there already) is let go, as the dialog does for a
// box that has the focus, which an offscreen window never gets.
void TypeFileName(QFileDialog& dialog, const std::string& name);

} // namespace editortest

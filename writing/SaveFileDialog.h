#pragma once
// The file dialog of the Save As commands (the program's own, not the desktop's, so that a
// panel of options fits in). Before it closes, the typed name and the chosen type are made to
// agree (MatchNameAndType), and a file of the final name is replaced only after the user said
// so, through the program's message boxes: a file is never written with one type under the
// extension of another.
//
// Threads: the user-interface thread.

#include "platform/base/Types.h"

#include <QFileDialog>

#include <functional>
#include <string>

class PlugInManager;

// The name's extension and the format agree: a typed extension of a format that an enabled
// encoder writes (the encoder's own extension, or one the format is known by) makes that
// format the one written; a name without an extension, or with one that no encoder writes,
// gets the format's extension added.
void MatchNameAndType(PlugInManager& manager, std::string* path, DWORD* format);

class SaveFileDialog : public QFileDialog {
public:
    // typeChosen answers the format the type box chose, as the dialog's owner follows it.
    SaveFileDialog(PlugInManager& manager, std::function<DWORD()> typeChosen, QWidget* parent, const QString& caption,
                   const QString& folder);

    // Once accepted: the path to write and its format.
    const std::string& ChosenPath() const { return path_; }
    DWORD ChosenFormat() const { return format_; }

    void accept() override;

private:
    PlugInManager& manager_;
    std::function<DWORD()> typeChosen_;
    std::string path_;
    DWORD format_ = 0;
};

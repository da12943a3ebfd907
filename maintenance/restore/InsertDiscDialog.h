#pragma once
// CInsertDisc: asks for the disc that holds a unit of a backup set, by the name written on it
// and its label. OK searches again, the skip button (11002, shown only when skipping is
// allowed) passes the unit over, Cancel gives up. A disc mounted while the dialog is open
// answers OK by itself, so that the search runs without a press.
//
// Threads: user-interface thread; MediaArrived may be called from any thread.

#include "platform/files/MountWatcher.h"
#include "platform/ui/Dialogs.h"

#include <string>

namespace restore {

enum : UINT {
    IDD_INSERT_DISC = 6404,
    IDC_DISC_LABEL = 11001,
    IDC_SKIP_DISC = 11002,
    IDC_DISC_NAME_TEXT = 11003,
};

class CInsertDisc : public DialogBase {
public:
    CInsertDisc(const std::string& name, const std::string& label, bool allowSkip, QWidget* owner);
    ~CInsertDisc() override;
    BOOL OnInitDialog() override;
    bool OnCommand(UINT id) override;
    LRESULT WindowProc(Message& message) override;
    // A disc came: the dialog ends with OK on its own thread.
    void MediaArrived();

private:
    std::string name_;
    std::string label_;
    bool allowSkip_;
    files::MountWatcher watcher_;
};

} // namespace restore

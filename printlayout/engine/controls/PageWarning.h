#pragma once
// The engine's page warning: the pages about to be added have another paper or orientation
// than the document's. The user stops, adds them anyway, or empties the document first.
//
// Used on the user-interface thread only.

#include "platform/ui/Dialogs.h"

class QRadioButton;

class CPageWarning : public DialogBase {
public:
    enum Choice : int { CHOICE_STOP = 0, CHOICE_CONTINUE = 1, CHOICE_EMPTY = 2 };

    explicit CPageWarning(QWidget* parent = nullptr);

    // The choice taken with OK; CHOICE_STOP after Cancel.
    int GetChoice() const { return choice_; }

    void OnOK() override;
    void OnCancel() override;

private:
    QRadioButton* continue_ = nullptr;
    QRadioButton* empty_ = nullptr;
    int choice_ = CHOICE_STOP;
};

#pragma once
// CPushButton: the filter panel's press-and-hold "Diff" button. While the left button is held on
// it the host shows the unedited picture; the release, wherever it happens (the button holds the
// pointer while pressed), shows the edit view again. Without a manager it only looks pressed.
//
// Threads: the user-interface thread only.

#include "editing/manager/FilterInterfaces.h"

#include <QPushButton>

class CPushButton : public QPushButton {
public:
    explicit CPushButton(QWidget* parent = nullptr);

    // Not owned; null reports nothing.
    void SetEditMgr(IFilterCB* manager) { manager_ = manager; }
    IFilterCB* GetEditMgr() const { return manager_; }

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    IFilterCB* manager_ = nullptr;
};

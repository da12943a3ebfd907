#pragma once
// CHostedFileList: a file list that is a widget of its own, placed in a dialog, a page or a
// bar, and at the same time the controller of the one list control it holds. It keeps the
// control filling the widget, runs the list's own drags from it, and on destruction stops
// the fetch thread before anything the thread calls goes.
//
// The derived list makes the control from its own constructor (CreateControl), once its
// overrides are in place: the control asks the controller for its metrics as it is made.
//
// Threads: user-interface thread; the base's fetch thread reads the entries under its lock.

#include "browser/filelist/FileListControllerBase.h"

#include <QWidget>

class FileListControl;

class CHostedFileList : public QWidget, public CFileListControllerBase {
public:
    CHostedFileList(IBrowser* browser, QWidget* parent);
    ~CHostedFileList() override;

protected:
    // Makes the list control with the identifier, sized to the widget; false when it could not
    // be made (the list then has no control).
    bool CreateControl(UINT controlId);
    FileListControl* Control() const { return control_; }

    void resizeEvent(QResizeEvent* event) override;
    // The platform's drag loop over the data from the control: the effect performed.
    virtual DWORD RunDragLoop(QMimeData* data, DWORD allowedEffects);

private:
    FileListControl* control_ = nullptr;
};

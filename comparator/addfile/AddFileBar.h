#pragma once
// CAddFileBar: the docking pane that holds the add-file list and the thumbnail loader feeding
// it. It does no work on the items: it sizes and frames the list and relays the list's three
// notices (confirm, removed, send to view) to the window that owns the pane.
// CAddFileButtonBar: the strip under the compare list with Tag all, Untag all, OK and Cancel.
//
// The comparator's variant shows 100 by 80 thumbnails with single selection; the photo editor's
// shows 75 by 75 ones, leaves a one-pixel margin and takes files dropped onto it.
//
// Threads: the user-interface thread. Deleting the pane stops the loader's thread.

#include "browser/panes/DockingShells.h"
#include "comparator/addfile/AddFileView.h"
#include "platform/ui/Window.h"

#include <QPointer>

#include <array>
#include <memory>

class CThumbLoader;
class PlugInManager;
class QPushButton;

enum class AddFileVariant { Comparator, PhotoEditor };

class CAddFileBar : public CLumvexDockingControlBar, public MessageHandler {
public:
    CAddFileBar(PlugInManager& manager, QWidget* parent, AddFileVariant variant = AddFileVariant::Comparator);
    ~CAddFileBar() override;

    // The window that hears the relayed notices and that Cancel destroys; also the window the
    // list disables while a window of its own is open.
    void SetOwner(QWidget* owner);
    QWidget* GetOwner() const { return owner_; }
    CAddFileView* List() const { return list_; }
    AddFileVariant Variant() const { return variant_; }

    LRESULT WindowProc(Message& message) override;

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    class Frame;

    void CreateList();
    void Relay(UINT message, WPARAM wParam, LPARAM lParam, bool post);

    PlugInManager& manager_;
    AddFileVariant variant_;
    AddFileListSettings settings_;
    std::unique_ptr<CThumbLoader> loader_;
    CAddFileView* list_ = nullptr; // a child of the pane's frame
    QPointer<QWidget> owner_;
};

class CAddFileButtonBar : public CLumvexStatusBar, public MessageHandler {
public:
    enum : UINT {
        ID_TAG_ALL = 23079,
        ID_UNTAG_ALL = 23080,
        ID_CONFIRM = 23081,
        ID_CANCEL = 23082,
    };
    static constexpr int kHeight = 24;

    CAddFileButtonBar(CAddFileBar& pane, QWidget* parent);

    QPushButton* Button(UINT id) const;
    void OnCommand(UINT id);
    LRESULT WindowProc(Message& message) override;
    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void PlaceButtons();

    CAddFileBar& pane_;
    std::array<QPushButton*, 4> buttons_{};
    int buttonWidths_[2] = {0, 0}; // the two at the left
    int buttonHeight_ = 22;
};

#pragma once
// The composer's MDI main frame: bars, status panes, recent templates, the view toggles and
// the page hand-over's end (ready message, page in, page back on Accept, result at the end).
//
// User-interface thread only.

#include "platform/ui/Frame.h"
#include "printlayout/composer/DesignerSettings.h"
#include "printlayout/composer/RecentTemplates.h"
#include "printlayout/composer/SizingBar.h"

#include <vector>

class CChildFrame;
class CDirTreeCtrl;
class QMdiArea;
class QToolBar;
class TemplateComposerApp;
struct HandOverFrame;

enum : UINT { WM_TC_FRAME_CREATED = 1225 };

class TemplateViewCtrl;
class ToolPaletteBar;

class CMainFrame : public CommandFrame {
public:
    CMainFrame(TemplateComposerApp& app, bool normalMode);
    ~CMainFrame() override;

    bool Create();
    bool IsNormalMode() const { return normalMode_; }
    QMdiArea* Mdi() const { return mdi_; }
    CChildFrame* ActiveChild() const;
    std::vector<CChildFrame*> Children() const;
    // A new empty template window; maximised when none was active or the active one was.
    // Margins: the engine's margin dialog edits the margin settings, then every page takes its
    // margins again; a printer that cannot be read is reported.
    void EditMarginSettings();
    CChildFrame* NewChild();

    RecentTemplates& Recent() { return recent_; }
    void OpenRecentTemplate(std::size_t index);
    // Closes the windows one by one, each asking to save, and stops at one that stays open.
    void CloseAll();
    // Each modified template asks to be saved; false when one stays open (cancelled or not
    // saved), and the frame then stays open too.
    bool SaveAllModified();
    const std::vector<CSizingControlBar*>& Bars() const { return bars_; }
    FrameSettings& Settings() { return settings_; }
    // The folder bar's tree of the template folder; null in hand-over mode.
    CDirTreeCtrl* FolderTree() const { return folderTree_; }
    // The bar around the folder tree, which takes the tree's messages; null in hand-over mode.
    CSizingControlBar* FolderBarWindow() const { return folderBar_; }
    // The template list of the folder chosen in the folder tree; null in hand-over mode.
    TemplateViewCtrl* TemplateList() const { return templateList_; }
    // Opens the listed template at index (an open one comes to the front); false when it
    // does not read.
    bool OpenListedTemplate(int index);
    // The tool palette; null before Create.
    ToolPaletteBar* Palette() const { return palette_; }

    // A page from the caller (data kind 3).
    void OnCopyData(const HandOverFrame& frame);
    void OnAccept();
    // Panes 1 to 5 describe the active page: where the pointer or the selection is, the style,
    // orientation, automatic rotation and fill.
    void UpdateStatusPanes();
    // Widens the pane to its text, never narrower than it was.
    void FitPaneToText(int index);
    // Pane 1: the rectangle of the active page's selected tools, else the pointer's position
    // over the page, in the page's unit.
    void UpdatePositionPane();
    // The main tool bar and the alignment bar; null before Create.
    QToolBar* MainToolBar() const { return mainToolBar_; }
    QToolBar* AlignmentBar() const { return alignmentBar_; }

    LRESULT WindowProc(Message& message) override;
    void PreparePopupMenu(QMenu* menu) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateDockingBars();
    void RestoreControlBars();
    void SaveControlBars();
    // The folder tree read again (with the user's own folder once it exists) and the list.
    void RefreshTemplates();
    void SelectStartTemplate();
    void SendPageBack();
    void MovePageFocus();

    TemplateComposerApp& app_;
    bool normalMode_;
    bool accepted_ = false;
    bool closed_ = false;
    QMdiArea* mdi_;
    ToolPaletteBar* palette_ = nullptr;
    TemplateViewCtrl* templateList_ = nullptr;
    RecentTemplates recent_;
    std::vector<CSizingControlBar*> bars_;
    FrameSettings settings_;
    CDirTreeCtrl* folderTree_ = nullptr;
    CSizingControlBar* folderBar_ = nullptr;
    QToolBar* mainToolBar_ = nullptr;
    QToolBar* alignmentBar_ = nullptr;
};

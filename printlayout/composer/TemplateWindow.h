#pragma once
// One template window: the child frame around the view that holds the page, and the
// document that decides how the page is stored.
//
// User-interface thread only.

#include "platform/base/Types.h"
#include "platform/ui/Commands.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QImage>
#include <QLine>
#include <QWidget>

#include <functional>
#include <string>

class CPage;
class CTemplateComposerDoc;
class ToolPaletteBar;

struct FrameSettings;

// The page's window: rulers along the top and left edges (when the page manager shows them),
// the page widget beside them, the margin and selection marks in the rulers and a shadow
// under the page. The page's margins are dragged on the rulers. The Edit, Object and Align
// commands are the view's own and reach the frame through its command chain.
class CTemplateComposerView : public QWidget, public CommandTarget {
public:
    static constexpr int kRulerSize = 28;

    explicit CTemplateComposerView(QWidget* parent = nullptr);
    ~CTemplateComposerView() override;
    CPage* GetPage() const { return page_; }
    // The view takes the page widget; the page manager keeps owning the page.
    void SetPage(CPage* page);
    // Tells the page the room it has, as it does whenever the window changes size.
    void PageSized();
    // The frame's margin settings (UseMargin); none stands for all off.
    void SetFrameSettings(FrameSettings* settings) { frameSettings_ = settings; }
    // The page's margin dialog; after OK the margins are the user's own (CustomMargin).
    void EditMargins();

    // The page rectangle in view coordinates, and the shown margins relative to it (pixels).
    QRect PageRect() const;
    QRect MarginRect() const;
    // The bands the rulers draw into.
    QRect HorizontalBand() const;
    QRect VerticalBand() const;
    // Draws one ruler band into painter (the view's own when null) through an off-screen image.
    void DrawHorizontalRuler(QPainter* painter = nullptr);
    void DrawVerticalRuler(QPainter* painter = nullptr);
    int DragState() const { return dragState_; }
    // The pointer's position over the page in the page's unit, kept within the page.
    double CursorPageX() const;
    double CursorPageY() const;
    QLine Marker() const { return marker_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    bool RulersShown() const;
    // The palette of the main frame the view sits in; null outside one.
    ToolPaletteBar* Palette() const;
    void PlacePage();
    void DrawRuler(QPainter* target, bool horizontal);
    void DrawRulerImage(QImage& image, bool horizontal);
    // 1-4 for the margin handle under point, 0 for none.
    int HitHandle(QPoint point) const;
    void ReleaseMargin();
    void AddCommands();
    // The Image menu's commands on the selected picture tools.
    void AddImageCommands();
    // Runs op on the page when there is one; a change it reports is recorded (PageEdited).
    void OnPage(bool (*op)(CPage&));
    // The page changed by a command: an undo step, and the document holds an unsaved change.
    void PageEdited();

    CPage* page_ = nullptr;
    FrameSettings* frameSettings_ = nullptr;
    int dragState_ = 0;
    QLine marker_;
};

// What a save asks the user; tests answer through SetSaveDialogHook.
struct SaveDialogAnswer {
    bool ok = false;
    std::string folder;
    std::string name;
};
using SaveDialogHook = std::function<SaveDialogAnswer(const std::string& folder, const std::string& name)>;
void SetSaveDialogHook(SaveDialogHook hook);

class CTemplateComposerDoc {
public:
    explicit CTemplateComposerDoc(CTemplateComposerView* view) : view_(view) {}

    const std::string& GetPathName() const { return pathName_; }
    void SetPathName(const std::string& path) { pathName_ = path; }
    const std::string& GetTitle() const { return title_; }
    void SetTitle(const std::string& title) { title_ = title; }
    bool IsModified() const { return modified_; }
    void SetModifiedFlag(bool modified) { modified_ = modified; }

    // Writes the template file; true when it was written. path "" is Save As.
    bool DoSave(const std::string& path, bool replace);
    // Save (the path name) and Save As.
    bool OnFileSave() { return DoSave(pathName_, true); }
    bool OnFileSaveAs() { return DoSave({}, true); }
    // Before a modified template closes: asks whether to save it first and saves it on Yes;
    // false when the user cancelled or the save failed, and the template stays open.
    bool SaveModified();
    // In hand-over mode closing the page closes the program; answers whether the window may
    // close now.
    bool OnCloseDocument();

private:
    bool SaveFile(const std::string& path);

    CTemplateComposerView* view_;
    std::string pathName_;
    std::string title_;
    bool modified_ = false;
    bool closing_ = false;
};

class CChildFrame : public QMdiSubWindow {
public:
    // In hand-over mode the window has no system menu (and the frame opens it maximised).
    CChildFrame(bool handOver, QWidget* parent = nullptr);
    CTemplateComposerView* View() const { return view_; }
    CTemplateComposerDoc& Document() { return document_; }

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    CTemplateComposerView* view_;
    CTemplateComposerDoc document_;
};

#pragma once
// One template window: the child frame around the view that holds the page, and the
// document that decides how the page is stored.
//
// User-interface thread only.

#include "platform/base/Types.h"

#include <QMdiSubWindow>
#include <QPointer>
#include <QWidget>

#include <functional>
#include <string>

class CPage;
class CTemplateComposerDoc;

// The page's window: the page widget fills it.
class CTemplateComposerView : public QWidget {
public:
    explicit CTemplateComposerView(QWidget* parent = nullptr);
    ~CTemplateComposerView() override;
    CPage* GetPage() const { return page_; }
    // The view takes the page widget; the page manager keeps owning the page.
    void SetPage(CPage* page);
    // Tells the page the room it has, as it does whenever the window changes size.
    void PageSized();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CPage* page_ = nullptr;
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

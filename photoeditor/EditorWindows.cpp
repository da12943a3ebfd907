#include "photoeditor/EditorWindows.h"

#include "photoeditor/frame/EditorFrame.h"
#include "photoeditor/RecentFiles.h"
#include "photoeditor/Settings.h"
#include "plugins/host/PlugInManager.h"

#include "controls/TipDialog.h"
#include "core/WindowUtils.h"
#include "photoeditor/Utilities.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Window.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cassert>

namespace {

bool OnMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

EditorWindowList::EditorWindowList(std::function<void()> lastClosed) : lastClosed_(std::move(lastClosed)) {}

RecentFileList& EditorWindowList::RecentFiles()
{
    if (!recentFiles_)
        recentFiles_ = std::make_unique<RecentFileList>(kPhotoEditorSettingsPath);
    return *recentFiles_;
}

EditorWindowList::~EditorWindowList()
{
    lastClosed_ = nullptr;
    for (CQORPhotoEditorFrame* window : std::vector<CQORPhotoEditorFrame*>(windows_))
        delete window;
}

PlugInManager& EditorWindowList::PlugIns()
{
    if (plugIns_)
        return *plugIns_;
    if (!ownPlugIns_)
        ownPlugIns_ = std::make_unique<PlugInManager>();
    return *ownPlugIns_;
}

void EditorWindowList::Add(CQORPhotoEditorFrame* window)
{
    assert(OnMainThread());
    windows_.push_back(window);
}

void EditorWindowList::Closing(CQORPhotoEditorFrame* window)
{
    assert(OnMainThread());
    windows_.erase(std::remove(windows_.begin(), windows_.end(), window), windows_.end());
    if (windows_.empty() && lastClosed_)
        lastClosed_();
}

void EditorWindowList::BringForward(CQORPhotoEditorFrame* window)
{
    window->raise();
    window->activateWindow();
}

CQORPhotoEditorFrame* EditorWindowList::OpenNewWindow()
{
    auto* window = new CQORPhotoEditorFrame(*this);
    window->resize(800, 600);
    window->RestoreWindowState();
    if (!window->isVisible())
        window->show(); // a state the settings do not know still shows the window
    Add(window);
    window->setAcceptDrops(true);
    BringForward(window);
    return window;
}

CQORPhotoEditorFrame* EditorWindowList::OpenPath(const std::string& path, int temporary)
{
    assert(OnMainThread());
    for (CQORPhotoEditorFrame* window : windows_) {
        if (window->CurrentPath() == path) {
            BringForward(window);
            return nullptr;
        }
    }
    for (CQORPhotoEditorFrame* window : windows_) {
        if (!window->HoldsPicture()) {
            window->OpenFile(path, temporary);
            return nullptr;
        }
    }
    CQORPhotoEditorFrame* window = OpenNewWindow();
    window->OpenFile(path, temporary);
    return window;
}

CQORPhotoEditorFrame* EditorWindowList::OpenFileList(const std::string& text, int flag)
{
    assert(OnMainThread());
    for (CQORPhotoEditorFrame* window : windows_) {
        if (!window->HoldsPicture()) {
            window->OpenFileList(text, flag);
            return nullptr;
        }
    }
    CQORPhotoEditorFrame* window = OpenNewWindow();
    window->OpenFileList(text, flag);
    return window;
}

void EditorWindowList::CloseAllWindows(CQORPhotoEditorFrame* caller)
{
    assert(OnMainThread());
    closeRefused_ = false;
    const std::vector<CQORPhotoEditorFrame*> windows = windows_;
    for (auto it = windows.rbegin(); it != windows.rend() && !closeRefused_; ++it) {
        if (*it != caller)
            (*it)->close();
    }
    if (caller && !closeRefused_) {
        // The caller's own window closes after the command that asked has returned.
        QTimer::singleShot(0, caller, [caller] { caller->close(); });
    }
}

void EditorWindowList::TileWindows(const QRect& workArea, CQORPhotoEditorFrame* caller)
{
    assert(OnMainThread());
    if (windows_.empty())
        return;
    const int height = workArea.height() / static_cast<int>(windows_.size());
    int top = workArea.top();
    for (CQORPhotoEditorFrame* window : windows_) {
        window->showNormal();
        // The share is the outer size; the frame's borders come off the inside.
        const QSize borders = window->frameGeometry().size() - window->geometry().size();
        window->resize(workArea.width() - borders.width(), height - borders.height());
        window->move(workArea.left(), top);
        window->repaint();
        top += height;
    }
    if (caller)
        BringForward(caller);
}

#include "photoeditor/EditorWindows.h"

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
#include <sstream>

namespace {

bool OnMainThread()
{
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            lines.push_back(line);
    }
    return lines;
}

} // namespace

CQORPhotoEditorFrame::CQORPhotoEditorFrame(EditorWindowList& list) : list_(list)
{
    setAttribute(Qt::WA_DeleteOnClose);
    LoadSettings(options_, tools_, ProcessToolSettings());
    texturedBackground_ = options_.DrawTexturedBkgnd != 0;
    UpdateTitle();
}

CQORPhotoEditorFrame::~CQORPhotoEditorFrame() = default;

void CQORPhotoEditorFrame::OpenFile(const std::string& path, int temporary)
{
    path_ = path;
    temporary_ = temporary;
    UpdateTitle();
}

void CQORPhotoEditorFrame::OpenFileList(const std::string& text, int flag)
{
    for (const std::string& path : Lines(text)) {
        if (!HoldsPicture())
            OpenFile(path, 0);
        else
            list_.OpenPath(path, 0);
    }
}

void CQORPhotoEditorFrame::RestoreWindowState()
{
    switch (options_.SaveWindowState) {
    case 0:
        RestoreWindowPlacement(kPhotoEditorSettingsPath, "WindowState", WindowHandle(this), SW_SHOWDEFAULT);
        break;
    case 1:
        show(); // the frame's borders are known once it is shown
        if (options_.WindowSizeCX != -1) {
            const QSize borders = frameGeometry().size() - geometry().size();
            resize(options_.WindowSizeCX - borders.width(), options_.WindowSizeCY - borders.height());
        }
        break;
    case 2:
        showNormal();
        break;
    default:
        break;
    }
}

void CQORPhotoEditorFrame::ShowTipAtStartup()
{
    auto* app = Application::Instance();
    if (!app || app->GetProfileInt(kTipSection, "StartUp", 0))
        return;
    CTipDlg tip(this, "QP31tips.tip");
    tip.DoModal();
}

void CQORPhotoEditorFrame::UpdateTitle()
{
    std::string title = kPhotoEditorProductName;
    if (HoldsPicture())
        title += " - " + path_.substr(path_.find_last_of('/') + 1);
    setWindowTitle(QString::fromStdString(title));
}

bool CQORPhotoEditorFrame::QueryClose()
{
    if (!modified_)
        return true;
    const std::string text = "Save changes to " + (HoldsPicture() ? path_ : std::string("the picture")) + "?";
    return MessageBox(nullptr, text.c_str(), kPhotoEditorProductName, MB_YESNOCANCEL | MB_ICONQUESTION) != IDCANCEL;
}

void CQORPhotoEditorFrame::closeEvent(QCloseEvent* event)
{
    if (!QueryClose()) {
        list_.SetCloseRefused();
        event->ignore();
        return;
    }
    options_.WindowSizeCX = frameGeometry().width();
    options_.WindowSizeCY = frameGeometry().height();
    SaveSettings(options_, tools_, ProcessToolSettings());
    SaveWindowPlacement(kPhotoEditorSettingsPath, "WindowState", WindowHandle(this));
    event->accept();
    list_.Closing(this);
}

EditorWindowList::EditorWindowList(std::function<void()> lastClosed) : lastClosed_(std::move(lastClosed)) {}

EditorWindowList::~EditorWindowList()
{
    lastClosed_ = nullptr;
    for (CQORPhotoEditorFrame* window : std::vector<CQORPhotoEditorFrame*>(windows_))
        delete window;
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

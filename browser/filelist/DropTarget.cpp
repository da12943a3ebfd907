#include "browser/filelist/DropTarget.h"

#include "browser/filelist/FileListResources.h"
#include "model/DataManagerContext.h"
#include "model/FileOperation.h"
#include "model/VirtualFolder.h"
#include "platform/files/Volumes.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Drawing.h"

#include <QAbstractScrollArea>
#include <QAction>
#include <QCoreApplication>
#include <QCursor>
#include <QDrag>
#include <QDragEnterEvent>
#include <QDragLeaveEvent>
#include <QDragMoveEvent>
#include <QDropEvent>
#include <QFile>
#include <QMenu>
#include <QMimeData>
#include <QProcess>
#include <QScrollBar>
#include <QTimer>
#include <QWidget>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <new>

namespace {

// The handler whose window is being auto-scrolled; at most one at a time.
CMyDropTargetHandler* scrollingHandler = nullptr;

// The edge band in which a drag scrolls, and the inner margin that starts the timer.
constexpr int kScrollBand = 33;
constexpr int kScrollMargin = 16;

std::string ParentPath(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

bool IsBelow(const std::string& path, const std::string& folder)
{
    if (folder == "/")
        return path.size() > 1 && path[0] == '/';
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 && path[folder.size()] == '/';
}

bool EndsWith(const std::string& text, const char* suffix)
{
    const std::string s(suffix);
    return text.size() >= s.size() && text.compare(text.size() - s.size(), s.size(), s) == 0;
}

// The [Desktop Entry] group's values of an application entry; empty when it is none.
bool ReadApplicationExec(const std::string& path, std::string* exec)
{
    QFile file(QString::fromStdString(path));
    if (!file.open(QIODevice::ReadOnly))
        return false;
    bool inEntry = false, application = false;
    exec->clear();
    while (!file.atEnd()) {
        const std::string line = file.readLine().trimmed().toStdString();
        if (!line.empty() && line[0] == '[') {
            inEntry = line == "[Desktop Entry]";
            continue;
        }
        if (!inEntry)
            continue;
        if (line.rfind("Type=", 0) == 0)
            application = line.substr(5) == "Application";
        else if (line.rfind("Exec=", 0) == 0)
            *exec = line.substr(5);
    }
    return application && !exec->empty();
}

// Splits an Exec value into arguments: blanks separate them, double quotes group them (with
// \", \`, \$ and \\ inside), and "%f" and its kin stand for the file (whole arguments only).
std::vector<std::string> SplitExec(const std::string& exec, const std::string& file)
{
    std::vector<std::string> arguments;
    std::string current;
    bool quoted = false, any = false, fileUsed = false;
    for (std::size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted && c == '\\' && i + 1 < exec.size()) {
            current += exec[++i];
        } else if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && c == ' ') {
            if (any || !current.empty())
                arguments.push_back(current);
            current.clear();
            any = false;
        } else if (c == '%' && i + 1 < exec.size()) {
            const char code = exec[++i];
            if (code == '%')
                current += '%';
            else if (code == 'f' || code == 'F' || code == 'u' || code == 'U') {
                current += file;
                fileUsed = true;
            }
            // Other field codes (the icon, the name, the entry's location) are dropped.
        } else {
            current += c;
        }
    }
    if (any || !current.empty())
        arguments.push_back(current);
    if (!fileUsed && !arguments.empty())
        arguments.push_back(file);
    return arguments;
}

QWidget* WidgetOf(HWND window)
{
    return WidgetFromHandle(window);
}

} // namespace

bool IsDropProgram(const std::string& path)
{
    if (EndsWith(path, ".desktop")) {
        std::string exec;
        return ReadApplicationExec(path, &exec);
    }
    struct stat facts {};
    return stat(path.c_str(), &facts) == 0 && S_ISREG(facts.st_mode) && access(path.c_str(), X_OK) == 0;
}

std::vector<std::string> DropProgramArguments(const std::string& program, const std::string& path)
{
    if (!EndsWith(program, ".desktop"))
        return {program, path};
    std::string exec;
    if (!ReadApplicationExec(program, &exec))
        return {};
    return SplitExec(exec, path);
}

CMyDropTargetHandler::CMyDropTargetHandler(CDataManagerContext* context) : context_(context) {}

CMyDropTargetHandler::~CMyDropTargetHandler()
{
    if (scrollingHandler == this)
        scrollingHandler = nullptr;
    delete scrollTimer_;
}

DWORD CMyDropTargetHandler::OnDragEnter(HWND window, const QMimeData* data, DWORD keys, POINT point)
{
    rightButtonDrag_ = (keys & MK_RBUTTON) != 0;
    reader_.ReadFormats(data);
    if (!reader_.HasFiles() || !reader_.CollectEntries(false, false))
        return DROPEFFECT_NONE;
    return OnDragOver(window, data, keys, point);
}

DWORD CMyDropTargetHandler::OnDragOver(HWND window, const QMimeData* data, DWORD keys, POINT point)
{
    DirEntryRefCountPtr target = HitTestDropTarget(&point, -1);
    if (!target)
        return DROPEFFECT_NONE;
    RefCountPtr<CVirtualFolder> owner = target->GetFolder(false);
    if (!owner || owner->IsArchiveFolder())
        return DROPEFFECT_NONE;
    if (!lastTarget_ || lastTarget_.Get() != target.Get())
        allowedEffects_ = GetAllowedEffects(target, DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
    const DWORD effect = allowedEffects_ ? ChooseDropEffect(target, allowedEffects_, keys) : DROPEFFECT_NONE;
    HitTestDropTarget(&point, static_cast<int>(effect));
    return effect;
}

DWORD CMyDropTargetHandler::GetAllowedEffects(const DirEntryRefCountPtr& target, DWORD wanted)
{
    if (!target)
        return DROPEFFECT_NONE;
    if (!target->IsContainer(false, true))
        return IsDropProgram(target->GetPath(true)) ? DROPEFFECT_COPY : DROPEFFECT_NONE;
    const std::string folder = NormalizeRootPath(target->GetPath(true));
    const std::vector<std::string>& files = reader_.GetFiles();
    if (files.empty())
        return DROPEFFECT_NONE;
    for (const std::string& file : files) {
        const std::string path = NormalizeRootPath(file);
        if (path == folder || ParentPath(path) == folder)
            return DROPEFFECT_NONE;
        if (IsBelow(folder, path))
            return DROPEFFECT_LINK;
    }
    return wanted & (DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
}

DWORD CMyDropTargetHandler::ChooseDropEffect(const DirEntryRefCountPtr& target, DWORD allowed, DWORD keys)
{
    if (!target)
        return DROPEFFECT_NONE;
    DWORD effect = DROPEFFECT_NONE;
    if (allowed & DROPEFFECT_COPY) {
        effect = DROPEFFECT_COPY;
        if (allowed & DROPEFFECT_MOVE) {
            RefCountPtr<CVirtualFolder> folder;
            target->OpenAsFolder(folder, true);
            const std::string targetPath = folder ? folder->GetPath() : target->GetPath();
            std::vector<files::MountEntry> mounts;
            files::ReadMountTable(&mounts);
            const files::MountEntry* targetMount = files::FindMountFor(mounts, targetPath);
            bool sameMount = targetMount != nullptr;
            for (const std::string& file : reader_.GetFiles())
                sameMount = sameMount && files::FindMountFor(mounts, file) == targetMount;
            if (sameMount)
                effect = DROPEFFECT_MOVE;
        }
    } else if (allowed & DROPEFFECT_MOVE) {
        effect = DROPEFFECT_MOVE;
    } else if (allowed & DROPEFFECT_LINK) {
        effect = DROPEFFECT_LINK;
    }
    const bool ctrl = keys & MK_CONTROL, shift = keys & MK_SHIFT, alt = keys & MK_ALT;
    if (ctrl && shift) {
        if (allowed & DROPEFFECT_LINK)
            effect = DROPEFFECT_LINK;
    } else if (ctrl) {
        if (allowed & DROPEFFECT_COPY)
            effect = DROPEFFECT_COPY;
    } else if (shift) {
        if (allowed & DROPEFFECT_MOVE)
            effect = DROPEFFECT_MOVE;
    } else if (alt) {
        if (allowed & DROPEFFECT_LINK)
            effect = DROPEFFECT_LINK;
    }
    return effect;
}

DWORD CMyDropTargetHandler::OnDragScroll(HWND window, DWORD keys, POINT point)
{
    SIZE client{};
    if (!GetScrollCursor(window, nullptr, &client))
        return DROPEFFECT_NONE;
    if (point.x >= kScrollMargin && point.y >= kScrollMargin && point.x < client.cx - kScrollMargin &&
        point.y < client.cy - kScrollMargin)
        return DROPEFFECT_NONE;
    scrollingHandler = this;
    scrollWindow_ = window;
    if (!scrollTimerPending_) {
        scrollTimerPending_ = true;
        StartScrollTimer(300);
    }
    return DROPEFFECT_NONE;
}

void CMyDropTargetHandler::OnAutoScrollTimer()
{
    KillScrollTimer();
    scrollTimerPending_ = false;
    if (scrollingHandler != this)
        return;
    POINT cursor{};
    SIZE client{};
    if (!GetScrollCursor(scrollWindow_, &cursor, &client))
        return;
    auto distance = [](LONG at, LONG extent) -> int {
        if (at > extent - kScrollBand)
            return at - (extent - kScrollBand);
        if (at <= kScrollBand - 1)
            return at - kScrollBand;
        return 0;
    };
    const int a = distance(cursor.x, client.cx);
    const int c = distance(cursor.y, client.cy);
    if (a != 0)
        ScrollLine(scrollWindow_, true, a > 0);
    if (c != 0)
        ScrollLine(scrollWindow_, false, c > 0);
    if (a == 0 && c == 0)
        return;
    const int d = std::abs(a != 0 ? a : c);
    scrollTimerPending_ = true;
    StartScrollTimer(static_cast<UINT>(150 - 3 * d));
}

void CMyDropTargetHandler::OnDragLeave(HWND window)
{
    if (scrollingHandler == this)
        scrollingHandler = nullptr;
    HitTestDropTarget(nullptr, 0);
    KillScrollTimer();
    scrollTimerPending_ = false;
    reader_.Clear();
    lastTarget_.Release();
    allowedEffects_ = DROPEFFECT_NONE;
}

int CMyDropTargetHandler::OnDropEx(HWND window, const QMimeData* data, DWORD defaultEffect, DWORD allowedEffects,
                                   POINT point)
{
    if (!rightButtonDrag_)
        return -1;
    DirEntryRefCountPtr target = HitTestDropTarget(&point, -1);
    DWORD allowed = allowedEffects;
    if (!lastTarget_ || !target || lastTarget_.Get() != target.Get())
        allowed = GetAllowedEffects(target, allowedEffects);
    const bool program = target && IsDropProgram(target->GetPath(false));

    QMenu menu;
    auto add = [&](UINT command) {
        QAction* action = menu.addAction(QString::fromUtf8(FileListString(command)));
        action->setData(command);
    };
    if (program)
        add(ID_DROP_SEND_TO);
    if (allowed & DROPEFFECT_MOVE)
        add(ID_DROP_MOVE_HERE);
    if ((allowed & DROPEFFECT_COPY) && !program)
        add(ID_DROP_COPY_HERE);
    if (allowed & DROPEFFECT_LINK)
        add(ID_DROP_LINK_HERE);
    menu.addSeparator();
    add(ID_DROP_CANCEL);

    UINT defaultCommand = ID_DROP_CANCEL;
    if (defaultEffect & DROPEFFECT_COPY)
        defaultCommand = program ? ID_DROP_SEND_TO : ID_DROP_COPY_HERE;
    else if (defaultEffect & DROPEFFECT_MOVE)
        defaultCommand = ID_DROP_MOVE_HERE;
    else if (defaultEffect & DROPEFFECT_LINK)
        defaultCommand = ID_DROP_LINK_HERE;
    for (QAction* action : menu.actions())
        if (action->data().toUInt() == defaultCommand)
            menu.setDefaultAction(action);

    const UINT command = TrackDropMenu(menu, defaultCommand, window, point);
    DWORD effect = DROPEFFECT_NONE;
    if (command == ID_DROP_SEND_TO || command == ID_DROP_COPY_HERE)
        effect = DROPEFFECT_COPY;
    else if (command == ID_DROP_MOVE_HERE)
        effect = DROPEFFECT_MOVE;
    else if (command == ID_DROP_LINK_HERE)
        effect = DROPEFFECT_LINK;
    return OnDrop(window, data, effect, point) ? static_cast<int>(effect) : 0;
}

bool CMyDropTargetHandler::OnDrop(HWND window, const QMimeData* data, DWORD effect, POINT point)
{
    bool done = false;
    if (effect == DROPEFFECT_NONE) {
        done = true;
    } else {
        reader_.ReadFormats(data);
        DirEntryRefCountPtr target;
        if (reader_.HasFiles() && reader_.CollectEntries(true, false))
            target = HitTestDropTarget(&point, -1);
        if (target) {
            RefCountPtr<CVirtualFolder> folder;
            target->OpenAsFolder(folder, true);
            if (folder)
                done = DropIntoFolder(window, target, folder, effect);
            else if (IsDropProgram(target->GetPath(true)))
                done = DropOnProgram(target);
        }
    }
    OnDragLeave(window);
    return done;
}

bool CMyDropTargetHandler::DropOnProgram(const DirEntryRefCountPtr& target)
{
    const std::string program = target->GetPath(true);
    const std::string folder = ParentPath(program);
    bool all = true;
    for (const std::string& file : reader_.GetFiles()) {
        const std::vector<std::string> arguments = DropProgramArguments(program, file);
        all = !arguments.empty() && StartProgram(arguments, folder) && all;
    }
    return all;
}

bool CMyDropTargetHandler::DropIntoFolder(HWND window, const DirEntryRefCountPtr& target,
                                          RefCountPtr<CVirtualFolder>& folder, DWORD effect)
{
    if (window)
        SetForegroundWindow(window);
    FileOperationRequest request;
    request.owner = window;
    request.entries = std::make_unique<CDirRefTable>();
    CDirRefTable sources;
    for (const std::string& file : reader_.GetFiles()) {
        DirEntryRefCountPtr entry = context_ ? context_->GetEntry(file) : DirEntryRefCountPtr();
        if (!entry)
            continue;
        request.entries->Add(entry);
        sources.Add(entry);
    }
    if (reader_.GetFlags() & DropDataReader::kTemporaryFiles)
        request.flags |= FILEOP_FROM_TEMPORARY;
    request.operation = effect == DROPEFFECT_MOVE   ? FILEOP_MOVE
                        : effect == DROPEFFECT_LINK ? FILEOP_SHORTCUT
                                                    : FILEOP_COPY;
    request.target = folder;
    const int result = RunFileOperation(request);
    if (result != FILEOP_DONE) {
        if (result != FILEOP_CANCELLED && result != FILEOP_OVERWRITE_DECLINED)
            ReportDropFailure(window, folder->GetPath());
        return false;
    }
    for (std::int32_t i = 0; i < request.entries->GetCount(); ++i)
        droppedEntries_.Add(request.entries->GetAtOrNull(i));
    for (std::int32_t i = 0; i < request.createdPaths.GetCount(); ++i)
        if (DirEntryRefCountPtr created = context_->GetEntry(request.createdPaths.GetAtOrNull(i)))
            createdEntries_.Add(created);
    for (std::int32_t i = 0; i < sources.GetCount(); ++i)
        sourceEntries_.Add(sources.GetAtOrNull(i));
    return true;
}

// ---- Platform defaults

void CMyDropTargetHandler::StartScrollTimer(UINT milliseconds)
{
    if (!scrollTimer_) {
        scrollTimer_ = new QTimer;
        scrollTimer_->setSingleShot(true);
        QObject::connect(scrollTimer_, &QTimer::timeout, [this] { OnAutoScrollTimer(); });
    }
    scrollTimer_->start(static_cast<int>(milliseconds));
}

void CMyDropTargetHandler::KillScrollTimer()
{
    if (scrollTimer_)
        scrollTimer_->stop();
}

bool CMyDropTargetHandler::GetScrollCursor(HWND window, POINT* cursor, SIZE* client)
{
    QWidget* widget = WidgetOf(window);
    if (!widget)
        return false;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(widget))
        widget = area->viewport();
    if (cursor) {
        const QPoint at = widget->mapFromGlobal(QCursor::pos());
        *cursor = POINT{at.x(), at.y()};
    }
    if (client)
        *client = SIZE{widget->width(), widget->height()};
    return true;
}

void CMyDropTargetHandler::ScrollLine(HWND window, bool horizontal, bool forward)
{
    auto* area = qobject_cast<QAbstractScrollArea*>(WidgetOf(window));
    if (!area)
        return;
    QScrollBar* bar = horizontal ? area->horizontalScrollBar() : area->verticalScrollBar();
    bar->triggerAction(forward ? QAbstractSlider::SliderSingleStepAdd : QAbstractSlider::SliderSingleStepSub);
}

UINT CMyDropTargetHandler::TrackDropMenu(QMenu& menu, UINT defaultCommand, HWND owner, POINT point)
{
    // The point is where the drop reached the window (a list's viewport); the menu takes the
    // screen's.
    QPoint at(point.x, point.y);
    if (QWidget* window = WidgetFromHandle(owner)) {
        auto* area = qobject_cast<QAbstractScrollArea*>(window);
        at = (area ? area->viewport() : window)->mapToGlobal(at);
    }
    QAction* chosen = menu.exec(at, menu.defaultAction());
    return chosen ? chosen->data().toUInt() : 0;
}

int CMyDropTargetHandler::RunFileOperation(FileOperationRequest& request)
{
    if (!request.target)
        return FILEOP_FAILED;
    return request.target->DoFileOperation(&request, context_);
}

bool CMyDropTargetHandler::StartProgram(const std::vector<std::string>& arguments, const std::string& folder)
{
    if (arguments.empty())
        return false;
    QStringList rest;
    for (std::size_t i = 1; i < arguments.size(); ++i)
        rest << QString::fromStdString(arguments[i]);
    return QProcess::startDetached(QString::fromStdString(arguments[0]), rest, QString::fromStdString(folder));
}

void CMyDropTargetHandler::ReportDropFailure(HWND window, const std::string& targetPath)
{
    const std::string text = FormatFileListString(IDS_CANNOT_ACCESS_DESTINATION, targetPath);
    MessageBox(window, text.c_str(), QCoreApplication::applicationName().toUtf8().constData(), MB_OK);
}

// ---- CMyDropTarget

namespace {

DWORD KeyState(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers)
{
    DWORD keys = 0;
    if (buttons & Qt::LeftButton)
        keys |= MK_LBUTTON;
    if (buttons & Qt::RightButton)
        keys |= MK_RBUTTON;
    if (modifiers & Qt::ShiftModifier)
        keys |= MK_SHIFT;
    if (modifiers & Qt::ControlModifier)
        keys |= MK_CONTROL;
    if (modifiers & Qt::AltModifier)
        keys |= MK_ALT;
    return keys;
}

POINT PointOf(const QDropEvent* event)
{
    const QPoint at = event->position().toPoint();
    return POINT{at.x(), at.y()};
}

// Accepts the event with the effect as its action, or refuses it.
void Answer(QDropEvent* event, DWORD effect)
{
    if (effect) {
        event->setDropAction(static_cast<Qt::DropAction>(effect));
        event->accept();
    } else {
        event->setDropAction(Qt::IgnoreAction);
        event->ignore();
    }
}

} // namespace

CMyDropTarget::CMyDropTarget(QWidget* window, CMyDropTargetHandler* handler)
    : QObject(window), window_(window), handler_(handler), handle_(WindowHandle(window))
{
}

CMyDropTarget* CMyDropTarget::RegisterFor(QWidget* window, CMyDropTargetHandler* handler)
{
    auto* target = new CMyDropTarget(window, handler);
    QWidget* receiver = window;
    if (auto* area = qobject_cast<QAbstractScrollArea*>(window))
        receiver = area->viewport();
    receiver->setAcceptDrops(true);
    receiver->installEventFilter(target);
    return target;
}

bool CMyDropTarget::eventFilter(QObject* watched, QEvent* event)
{
    const HWND window = handle_;
    switch (event->type()) {
    case QEvent::DragEnter: {
        auto* drag = static_cast<QDragEnterEvent*>(event);
        lastEffect_ = handler_->OnDragEnter(window, drag->mimeData(), KeyState(drag->buttons(), drag->modifiers()),
                                            PointOf(drag));
        // The enter is taken whatever the first answer, so that the moves that follow reach
        // the other items.
        drag->setDropAction(lastEffect_ ? static_cast<Qt::DropAction>(lastEffect_) : Qt::IgnoreAction);
        drag->accept();
        return true;
    }
    case QEvent::DragMove: {
        auto* drag = static_cast<QDragMoveEvent*>(event);
        const DWORD keys = KeyState(drag->buttons(), drag->modifiers());
        handler_->OnDragScroll(window, keys, PointOf(drag));
        lastEffect_ = handler_->OnDragOver(window, drag->mimeData(), keys, PointOf(drag));
        Answer(drag, lastEffect_);
        return true;
    }
    case QEvent::DragLeave:
        handler_->OnDragLeave(window);
        lastEffect_ = 0;
        return true;
    case QEvent::Drop: {
        auto* drop = static_cast<QDropEvent*>(event);
        const DWORD allowed = static_cast<DWORD>(drop->possibleActions()) & 7;
        int effect = handler_->OnDropEx(window, drop->mimeData(), lastEffect_, allowed, PointOf(drop));
        if (effect == -1) {
            if (lastEffect_ == 0) {
                handler_->OnDragLeave(window);
                effect = 0;
            } else {
                effect = handler_->OnDrop(window, drop->mimeData(), lastEffect_, PointOf(drop))
                             ? static_cast<int>(lastEffect_)
                             : 0;
            }
        }
        lastEffect_ = 0;
        Answer(drop, static_cast<DWORD>(effect));
        return true;
    }
    default:
        return QObject::eventFilter(watched, event);
    }
}

// ---- CDropSource

CDropSource* CreateDropSource(QMimeData* data)
{
    return new (std::nothrow) CDropSource(data);
}

DWORD RunDragFrom(QWidget* widget, QMimeData* data, DWORD allowedEffects)
{
    CDropSource* source = CreateDropSource(data);
    if (!source)
        return DROPEFFECT_NONE;
    const DWORD effect = widget ? source->DoDragDrop(widget, allowedEffects) : 0;
    source->Release();
    return effect;
}

ULONG CDropSource::Release()
{
    const int left = --count_;
    if (left == 0)
        delete this;
    return ULONG(left);
}

HRESULT CDropSource::QueryContinueDrag(bool escapePressed, DWORD keys)
{
    if (escapePressed)
        return DRAGDROP_S_CANCEL;
    if (keys & (MK_LBUTTON | MK_RBUTTON))
        return S_OK;
    if (data_) {
        const std::string mime = ClipboardFormatMimeType(RegisterClipboardFormat("InShellDragLoop"));
        data_->setData(QString::fromStdString(mime), QByteArray(4, '\0'));
    }
    return DRAGDROP_S_DROP;
}

HRESULT CDropSource::GiveFeedback(DWORD effect)
{
    const DWORD both = DROPEFFECT_COPY | DROPEFFECT_MOVE;
    return (effect & both) == both ? HRESULT(S_OK) : HRESULT(DRAGDROP_S_USEDEFAULTCURSORS);
}

DWORD CDropSource::DoDragDrop(QWidget* source, DWORD allowedEffects)
{
    if (!source || !data_)
        return DROPEFFECT_NONE;
    // The drag carries a copy of what the data offers, so the caller keeps its object.
    auto* carried = new QMimeData;
    for (const QString& format : data_->formats())
        carried->setData(format, data_->data(format));
    QDrag drag(source);
    drag.setMimeData(carried);
    if (!image_.isNull()) {
        drag.setPixmap(image_);
        drag.setHotSpot(hotSpot_);
    }
    // Qt's drag loop applies the same rules as QueryContinueDrag: Escape cancels, releasing
    // the buttons drops.
    const Qt::DropAction action = drag.exec(DropActionsOfEffects(allowedEffects));
    return action == Qt::IgnoreAction ? DWORD(DROPEFFECT_NONE) : DWORD(action) & (DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK);
}

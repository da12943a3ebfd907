#include "browser/viewfilter/PathBox.h"

#include "browser/viewfilter/FolderChecks.h"
#include "browser/viewfilter/ViewFilter.h"
#include "browser/viewfilter/ViewFilterResources.h"
#include "core/ShellUtils.h"
#include "core/OptionsBrowser.h"
#include "model/FileFolder.h"
#include "model/VirtualFolder.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCompleter>
#include <QFileSystemModel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>


namespace {

constexpr char kHistoryValue[] = "HistPaths";

} // namespace

void CMyComboBoxEx::showPopup()
{
    dropped_ = true;
    if (onDroppedDown)
        onDroppedDown();
    QComboBox::showPopup();
}

void CMyComboBoxEx::hidePopup()
{
    const bool wasDropped = dropped_;
    dropped_ = false;
    QComboBox::hidePopup();
    if (wasDropped && onClosedUp)
        onClosedUp();
}

CPathBox::CPathBox(IViewFilterBrowser* browser, QWidget* parent)
    : QWidget(parent), browser_(browser), combo_(new CMyComboBoxEx(this))
{
    setObjectName("PathBox");
    resize(200, 24);
    setFocusPolicy(Qt::StrongFocus);
    combo_->setEditable(true);
    combo_->setInsertPolicy(QComboBox::NoInsert);
    combo_->setMaxVisibleItems(20);
    combo_->setFont(QApplication::font("QMenu"));

    auto* model = new QFileSystemModel(this);
    model->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot | QDir::Drives);
    model->setRootPath("/");
    completer_ = new QCompleter(model, this);
    completer_->setCompletionMode(QCompleter::PopupCompletion);
    combo_->setCompleter(completer_);

    combo_->lineEdit()->installEventFilter(this);
    combo_->installEventFilter(this);
    // While the completion list shows, it has the keys and hands Enter straight to the edit
    // field, past the filter above: the list's own filter is answered first, so that Enter
    // browses the typed folder as it does without the list.
    completer_->popup()->installEventFilter(this);
    combo_->onDroppedDown = [this] {
        inCancel_ = false;
        inSelect_ = false;
        FillIcons();
    };
    combo_->onClosedUp = [this] { OnClosedUp(); };
    QObject::connect(combo_, &QComboBox::activated, this, [this](int index) { OnActivated(index); });

    LoadComboBoxExHistory(combo_, HistoryKey().c_str(), kHistoryValue,
                          [this](const std::string& path) { return KeepInHistory(path); });
    combo_->setCurrentIndex(-1);
    combo_->setEditText(QString());
}

CPathBox::~CPathBox()
{
    bool clear = false;
    if (COptions* options = browser_ ? browser_->GetOptions() : nullptr) {
        LockHolder<CBrowserOptions> browserOptions(options->GetBrowserOptions());
        clear = browserOptions.Get() && browserOptions->clearHistoryOnExit;
    }
    if (clear)
        combo_->clear();
    SaveComboBoxExHistory(combo_, false, kMaxHistory, 0, HistoryKey().c_str(), kHistoryValue);
}

std::string CPathBox::HistoryKey() const
{
    COptions* options = browser_ ? browser_->GetOptions() : nullptr;
    return options ? options->GetKeyPath() : kOptionsKeyPath;
}

bool CPathBox::KeepInHistory(const std::string& path)
{
    const UINT driveType = DriveTypeOfPath(path);
    if (driveType == DRIVE_REMOVABLE || driveType == DRIVE_CDROM)
        return true;
    CDataManagerContext* context = browser_ ? browser_->GetDataContext() : nullptr;
    DirEntryRefCountPtr entry = context ? context->GetEntry(path) : DirEntryRefCountPtr();
    RefCountPtr<CVirtualFolder> folder;
    if (entry)
        entry->OpenAsFolder(folder);
    if (folder) {
        if (folder->GetKind() == CVirtualFolder::kCataloguedDisc) {
            std::int64_t folderId = 0, assetId = 0;
            return folder->GetDatabaseIDs(&folderId, &assetId, context, 0) && folderId > 0;
        }
    }
    return PathExists(path);
}

bool CPathBox::InSingleFolderMode() const
{
    CViewFilter* filter = browser_ ? browser_->GetViewFilter() : nullptr;
    return filter && filter->GetMode() == kFilterFolders && filter->GetFolderCount() == 1;
}

void CPathBox::SetCurrentPath(const std::string& path, std::uint32_t mode, int icon)
{
    currentPath_ = path;
    if (mode == kFilterFolders && InSingleFolderMode())
        AddCurrentPathToList(icon);
    else
        combo_->setEditText(QString::fromStdString(path));
}

void CPathBox::AddCurrentPathToList(int icon)
{
    const QString text = QString::fromStdString(currentPath_);
    combo_->setEditText(text);
    // Exact comparison: two folders may differ only in letter case.
    const int existing = combo_->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (existing >= 0)
        combo_->removeItem(existing);
    combo_->insertItem(0, icon >= 0 ? IconForPath(currentPath_, false) : QIcon(), text);
    combo_->setCurrentIndex(0);
}

void CPathBox::ShowDropDown(bool open)
{
    combo_->setFocus();
    if (open)
        combo_->showPopup();
    else
        combo_->hidePopup();
}

bool CPathBox::IsDroppedDown() const
{
    return combo_->IsDroppedDown();
}

void CPathBox::CancelEdit()
{
    inCancel_ = true;
    if (IsDroppedDown()) {
        combo_->hidePopup();
        setFocus();
    }
    combo_->setEditText(QString::fromStdString(currentPath_));
}

bool CPathBox::Navigate(const std::string& path)
{
    CDataManagerContext* context = browser_ ? browser_->GetDataContext() : nullptr;
    bool browsable = false;
    DirEntryRefCountPtr entry;
    if (!path.empty() && context)
        entry = context->GetEntry(path);
    // An archive's path opens the archive like a folder.
    if (entry && entry->IsContainer(true)) {
        browsable = entry->Exists();
        if (!browsable) {
            RefCountPtr<CVirtualFolder> folder;
            entry->OpenAsFolder(folder);
            std::int64_t folderId = 0, assetId = 0;
            browsable = folder && (folder->GetKind() == CVirtualFolder::kOfflineMedia ||
                                   (folder->GetDatabaseIDs(&folderId, &assetId, context, 0) && folderId > 0));
        }
    }
    if (browsable) {
        CDirRefTable folders;
        folders.Add(entry);
        browser_->BrowseFolders(folders, 0);
        browser_->StartListFocusTimer();
        return true;
    }
    const std::string text = FormatViewFilterString(IDS_CANNOT_BROWSE_FOLDER, path);
    MessageBox(WindowHandle(combo_), text.c_str(), ViewFilterString(IDS_PRODUCT_NAME), MB_OK | MB_ICONEXCLAMATION);
    DirEntryRefCountPtr current =
        context && !currentPath_.empty() ? context->GetEntry(currentPath_) : DirEntryRefCountPtr();
    if (current)
        AddCurrentPathToList(current->GetIconIndex(0));
    else
        combo_->setEditText(QString::fromStdString(currentPath_));
    combo_->setFocus();
    return false;
}

void CPathBox::OnActivated(int index)
{
    if (inCancel_)
        return;
    inSelect_ = true;
    if (index >= 0)
        Navigate(combo_->itemText(index).toStdString());
    if (browser_)
        browser_->StartListFocusTimer();
}

void CPathBox::OnClosedUp()
{
    // A chosen item is told right after the list closes; a list closed without a choice
    // gives the edit field its path back.
    QTimer::singleShot(0, this, [this] {
        if (!inSelect_ && !inCancel_)
            CancelEdit();
    });
}

void CPathBox::FillIcons()
{
    if (!InSingleFolderMode())
        return;
    for (int i = 0; i < combo_->count(); ++i)
        if (combo_->itemIcon(i).isNull())
            combo_->setItemIcon(i, IconForPath(combo_->itemText(i).toStdString(), false));
}

QIcon CPathBox::IconForPath(const std::string& path, bool open)
{
    if (!InSingleFolderMode() || path.empty())
        return {};
    CDataManagerContext* context = browser_ ? browser_->GetDataContext() : nullptr;
    DirEntryRefCountPtr entry = context ? context->GetEntry(path) : DirEntryRefCountPtr();
    return entry ? entry->GetIcon(false) : QIcon();
}

bool CPathBox::HandleKey(int key, Qt::KeyboardModifiers modifiers)
{
    switch (key) {
    case Qt::Key_Tab:
    case Qt::Key_Backtab:
        if (completer_->popup() && completer_->popup()->isVisible()) {
            combo_->setEditText(completer_->currentCompletion());
            completer_->popup()->hide();
        } else if (browser_) {
            browser_->MoveFocusToPane(key == Qt::Key_Tab && !(modifiers & Qt::ShiftModifier));
        }
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (completer_->popup())
            completer_->popup()->hide();
        Navigate(combo_->currentText().toStdString());
        combo_->lineEdit()->selectAll();
        return true;
    case Qt::Key_Escape:
        CancelEdit();
        return true;
    case Qt::Key_F4:
        if (IsDroppedDown())
            CancelEdit();
        else
            ShowDropDown(true);
        return true;
    default:
        return false;
    }
}

bool CPathBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == completer_->popup()) {
        if (event->type() != QEvent::KeyPress)
            return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        return (key == Qt::Key_Return || key == Qt::Key_Enter) &&
               HandleKey(key, static_cast<QKeyEvent*>(event)->modifiers());
    }
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        auto* keyEvent = static_cast<QKeyEvent*>(event);
        const int key = keyEvent->key();
        const bool ours = key == Qt::Key_Tab || key == Qt::Key_Backtab || key == Qt::Key_Return ||
                          key == Qt::Key_Enter || key == Qt::Key_Escape || key == Qt::Key_F4;
        if (ours && event->type() == QEvent::ShortcutOverride) {
            // Claimed here so that no shortcut of the window takes the key first.
            event->accept();
            return true;
        }
        if (ours && HandleKey(key, keyEvent->modifiers()))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void CPathBox::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    combo_->setGeometry(0, 0, width(), height());
}

void CPathBox::focusInEvent(QFocusEvent* event)
{
    combo_->setFocus();
    QWidget::focusInEvent(event);
}

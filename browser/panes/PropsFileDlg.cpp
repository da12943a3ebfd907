#include "browser/panes/PropsFileDlg.h"

#include "browser/panes/DBDateCtrls.h"
#include "browser/panes/PropertyResources.h"
#include "core/DBNotificationHandlers.h"
#include "core/Formatting.h"
#include "core/ThreadLib.h"
#include "model/VirtualFolder.h"
#include "platform/base/Time.h"
#include "platform/files/Paths.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTimerEvent>

#include <cstdio>

namespace {

constexpr UINT kCdRomDrive = 5;

std::string SizeText(std::uint64_t total)
{
    char buffer[128] = {};
    FormatFileSize(static_cast<LONGLONG>(total), buffer);
    return buffer;
}

std::uint64_t EntrySize(CDirEntry& entry)
{
    double size = 0;
    entry.GetSize(&size, 3);
    return size > 0 ? static_cast<std::uint64_t>(size) : 0;
}

bool OnCdRom(CDirEntry& entry)
{
    RefCountPtr<CVirtualFolder> folder = entry.GetFolder();
    return folder && folder->GetDriveType() == kCdRomDrive;
}

// The location link: a label that reports its clicks.
class CLabel : public QLabel {
public:
    CLabel(QWidget* parent, std::function<void()> clicked) : QLabel(parent), clicked_(std::move(clicked))
    {
        setCursor(Qt::PointingHandCursor);
        QFont underlined = font();
        underlined.setUnderline(true);
        setFont(underlined);
        setStyleSheet(QStringLiteral("color: #0000ff"));
        setTextFormat(Qt::PlainText);
    }

protected:
    void mousePressEvent(QMouseEvent* event) override
    {
        if (event->button() == Qt::LeftButton && clicked_)
            clicked_();
    }

private:
    std::function<void()> clicked_;
};

// One folder-size job; its thread owns and deletes it.
struct SizeJob {
    HWND owner;
    WPARAM number;
    CDirRefTable entries;
    RefCountPtr<CThreadStore::CQuitThread> quit;
    CPropsFileDlg::Clock clock;
};

void PostSize(const SizeJob& job, std::uint64_t total)
{
    PostMessage(job.owner, CPropsFileDlg::kSizeMessage, job.number,
                std::make_unique<PayloadOf<std::string>>(SizeText(total)));
}

unsigned RunSizeJob(void* data)
{
    std::unique_ptr<SizeJob> job(static_cast<SizeJob*>(data));
    std::time_t lastPost = job->clock();
    std::uint64_t total = 0;
    auto quit = [&] { return job->quit->IsQuitRequested(); };
    auto post = [&](std::uint64_t running) { PostSize(*job, running); };
    for (std::int32_t i = 0; i < job->entries.GetCount() && !quit(); ++i) {
        DirEntryRefCountPtr entry = job->entries.GetAtOrNull(i);
        RefCountPtr<CVirtualFolder> folder;
        if (entry->IsContainer())
            entry->OpenAsFolder(folder);
        if (folder) {
            if (!WalkFolderSize(entry->GetPath(), total, lastPost, job->clock, post, quit))
                break;
        } else {
            total += EntrySize(*entry.Get());
        }
    }
    // A job asked to quit still reports what it reached; the page keeps it only while no newer
    // job was started.
    PostSize(*job, total);
    job->quit->Unregister();
    return 0;
}

} // namespace

bool WalkFolderSize(const std::string& path, std::uint64_t& total, std::time_t& lastPost,
                    const std::function<std::time_t()>& clock, const std::function<void(std::uint64_t)>& post,
                    const std::function<bool()>& quit)
{
    std::vector<std::string> names;
    if (files::ListFolder(path, &names) != ERROR_SUCCESS)
        return true;
    std::vector<std::string> folders;
    for (const std::string& name : names) {
        const std::string child = path + "/" + name;
        files::FileFacts facts;
        // A symbolic link counts as itself: a link to a folder above would never end.
        if (files::GetLinkFacts(child, &facts) == ERROR_SUCCESS) {
            if (facts.isFolder)
                folders.push_back(child);
            else
                total += facts.size;
        }
        const std::time_t now = clock();
        if (now != lastPost) {
            lastPost = now;
            post(total);
        }
        if (quit())
            return false;
    }
    for (const std::string& folder : folders)
        if (!WalkFolderSize(folder, total, lastPost, clock, post, quit))
            return false;
    return true;
}

CPropsFileDlg::CPropsFileDlg(IPropertyBar* bar)
    : CPropertyDialog(142, bar), clock_([] { return std::time(nullptr); })
{
}

CPropsFileDlg::~CPropsFileDlg()
{
    threads_.QuitAll(true);
}

void CPropsFileDlg::OnInitDialog()
{
    const int width = 240;
    AddTitle("檔案資訊", width);
    const char* labels[] = {"檔案:", "位於:", "類型:", "大小:", "建立日期:", "修改日期:", "存取日期:"};
    for (int i = 0; i < 7; ++i) {
        auto* label = new QLabel(QString::fromUtf8(labels[i]), this);
        label->setGeometry(5, 28 + 20 * i, 70, 18);
    }
    AddReadOnlyEdit(IDC_FILE_NAME, QRect(75, 28, width - 80, 18));
    location_ = new CLabel(this, [this] { BrowseToLocation(); });
    location_->setText(QStringLiteral("url"));
    location_->setGeometry(75, 48, width - 80, 18);
    SetDlgCtrlID(location_, IDC_LOCATION);
    const char* tip = PropertiesString(IDS_PROPS_BROWSE_TO_TARGET);
    const std::string firstLine = std::string(tip).substr(0, std::string(tip).find('\n'));
    if (!firstLine.empty())
        location_->setToolTip(QString::fromStdString(firstLine));
    AddReadOnlyEdit(IDC_TYPE, QRect(75, 68, width - 80, 18));
    AddReadOnlyEdit(IDC_SIZE, QRect(75, 88, width - 80, 18));
    const int dateIds[] = {IDC_CREATED, IDC_MODIFIED, IDC_ACCESSED};
    for (int i = 0; i < 3; ++i) {
        dates_[i] = new CDBDateEdit(this);
        dates_[i]->setGeometry(75, 108 + 20 * i, width - 80, 18);
        SetDlgCtrlID(dates_[i], dateIds[i]);
        FilterChildKeys(dates_[i]);
    }
    readOnly_ = new QCheckBox(QStringLiteral("唯讀"), this);
    readOnly_->setGeometry(5, 170, 100, 18);
    SetDlgCtrlID(readOnly_, IDC_READ_ONLY);
    hidden_ = new QCheckBox(QStringLiteral("隱藏"), this);
    hidden_->setGeometry(110, 170, 100, 18);
    SetDlgCtrlID(hidden_, IDC_HIDDEN);
    for (QCheckBox* box : {readOnly_, hidden_}) {
        FilterChildKeys(box);
        const int id = box == readOnly_ ? IDC_READ_ONLY : IDC_HIDDEN;
        QObject::connect(box, &QCheckBox::clicked, this, [this, id] { WriteAttribute(id); });
    }
    resize(width, 194);
}

void CPropsFileDlg::resizeEvent(QResizeEvent* event)
{
    CPropertyDialog::resizeEvent(event);
    // The fields keep their left edge and stretch with the page.
    for (int id : {IDC_FILE_NAME, IDC_LOCATION, IDC_TYPE, IDC_SIZE, IDC_CREATED, IDC_MODIFIED, IDC_ACCESSED})
        if (QWidget* control = GetDlgItem(this, id))
            control->resize(std::max(10, width() - control->x() - 5), control->height());
    if (QWidget* line = GetDlgItem(this, IDC_PROPS_SEPARATOR))
        line->resize(width(), 2);
    update();
}

void CPropsFileDlg::StartTimer(UINT_PTR, UINT elapseMs)
{
    timerId_ = startTimer(static_cast<int>(elapseMs));
}

void CPropsFileDlg::StopTimer(UINT_PTR)
{
    if (timerId_)
        killTimer(timerId_);
    timerId_ = 0;
}

void CPropsFileDlg::timerEvent(QTimerEvent* event)
{
    if (event->timerId() == timerId_)
        StartSizeJob();
}

void CPropsFileDlg::UpdateProperties()
{
    name_.clear();
    type_.clear();
    size_.clear();
    for (CDBDateEdit* date : dates_)
        date->SetDate(std::nullopt);
    location_->setText(QString());
    const CDirRefTable selection = bar_ ? bar_->GetSelection() : CDirRefTable();
    if (selection.GetCount() > 0) {
        FillAttributes(selection);
        FillLocation(selection);
        FillType(selection);
        FillSize(selection);
        FillDates(selection);
        StopTimer(kSizeTimer);
        StartTimer(kSizeTimer, 1000);
    }
    SetDlgItemText(this, IDC_FILE_NAME, name_.c_str());
    SetDlgItemText(this, IDC_TYPE, type_.c_str());
    SetDlgItemText(this, IDC_SIZE, size_.c_str());
}

void CPropsFileDlg::SetBox(QCheckBox* box, bool positive, bool negative)
{
    const bool mixed = positive && negative;
    box->setTristate(mixed);
    box->setCheckState(mixed ? Qt::PartiallyChecked : positive ? Qt::Checked : Qt::Unchecked);
}

void CPropsFileDlg::FillAttributes(const CDirRefTable& selection)
{
    if (selection.GetCount() == 1) {
        DirEntryRefCountPtr entry = selection.GetAtOrNull(0);
        name_ = entry->GetTitle();
        const bool exists = entry->Exists(true);
        const bool enable = exists && !OnCdRom(*entry.Get());
        readOnly_->setEnabled(enable);
        hidden_->setEnabled(enable);
        if (!exists) {
            SetBox(readOnly_, true, false);
            SetBox(hidden_, false, false);
            return;
        }
        files::FileFacts facts;
        const bool known = files::GetFileFacts(entry->GetPath(), &facts) == ERROR_SUCCESS;
        SetBox(readOnly_, known ? facts.readOnly : entry->IsReadOnly(), false);
        SetBox(hidden_, known ? facts.hidden : entry->IsHidden(), false);
        return;
    }
    int files = 0, folders = 0;
    bool readOnly = false, writable = false, hidden = false, shown = false, enable = true;
    for (std::int32_t i = 0; i < selection.GetCount(); ++i) {
        DirEntryRefCountPtr entry = selection.GetAtOrNull(i);
        (entry->IsContainer() ? folders : files) += 1;
        if (!enable)
            continue;
        if (!entry->Exists(true)) {
            readOnly = true;
            writable = hidden = shown = false;
            enable = false;
            continue;
        }
        enable = !OnCdRom(*entry.Get());
        (entry->IsReadOnly() ? readOnly : writable) = true;
        (entry->IsHidden() ? hidden : shown) = true;
    }
    char buffer[256] = {};
    std::snprintf(buffer, sizeof buffer, PropertiesString(IDS_PROPS_FILES_AND_FOLDERS), files, folders);
    name_ = buffer;
    readOnly_->setEnabled(enable);
    hidden_->setEnabled(enable);
    SetBox(readOnly_, readOnly, writable);
    SetBox(hidden_, hidden, shown);
}

void CPropsFileDlg::FillLocation(const CDirRefTable& selection)
{
    auto folderPath = [](CDirEntry& entry) {
        RefCountPtr<CVirtualFolder> folder = entry.GetFolder();
        return folder ? folder->GetPath() : std::string();
    };
    DirEntryRefCountPtr first = selection.GetAtOrNull(0);
    const std::string firstPath = folderPath(*first.Get());
    std::string text = firstPath;
    if (selection.GetCount() > 1) {
        const std::int64_t firstId = first->GetFolderID();
        bool same = true;
        for (std::int32_t i = 1; i < selection.GetCount() && same; ++i) {
            DirEntryRefCountPtr entry = selection.GetAtOrNull(i);
            const std::int64_t id = entry->GetFolderID();
            same = id != 0 ? id == firstId : folderPath(*entry.Get()) == firstPath;
        }
        text = same ? PropertiesString(IDS_PROPS_ALL_IN) + firstPath : PropertiesString(IDS_PROPS_MULTIPLE_LOCATIONS);
    }
    location_->setText(QString::fromStdString(text));
    update();
}

void CPropsFileDlg::FillType(const CDirRefTable& selection)
{
    const std::string first = selection.GetAtOrNull(0)->GetTypeName();
    if (selection.GetCount() == 1) {
        type_ = first;
        return;
    }
    for (std::int32_t i = 1; i < selection.GetCount(); ++i)
        if (selection.GetAtOrNull(i)->GetTypeName() != first) {
            type_ = PropertiesString(IDS_PROPS_MULTIPLE_TYPES);
            return;
        }
    type_ = PropertiesString(IDS_PROPS_ALL_OF_TYPE) + first;
}

void CPropsFileDlg::FillSize(const CDirRefTable& selection)
{
    std::uint64_t total = 0;
    for (std::int32_t i = 0; i < selection.GetCount(); ++i) {
        DirEntryRefCountPtr entry = selection.GetAtOrNull(i);
        if (!entry->IsContainer())
            total += EntrySize(*entry.Get());
    }
    size_ = SizeText(total);
}

void CPropsFileDlg::FillDates(const CDirRefTable& selection)
{
    if (selection.GetCount() != 1)
        return;
    DirEntryRefCountPtr entry = selection.GetAtOrNull(0);
    FILETIME times[3] = {};
    const bool known[3] = {entry->GetCreatedTime(&times[0], 0), entry->GetModifiedTime(&times[1], 0),
                           entry->GetAccessedTime(&times[2], 0)};
    for (int i = 0; i < 3; ++i) {
        const FILETIME time = times[i];
        SYSTEMTIME st{};
        if (!known[i] || (time.dwLowDateTime == 0 && time.dwHighDateTime == 0))
            continue;
        if (!FileTimeToSystemTime(&time, &st))
            continue;
        char buffer[256] = {};
        FormatLocaleDateTime(st, buffer, sizeof buffer, true, true);
        dates_[i]->SetDate(st, buffer);
    }
}

void CPropsFileDlg::StartSizeJob()
{
    StopTimer(kSizeTimer);
    threads_.QuitAll(false);
    auto* job = new SizeJob{WindowHandle(this), ++sizeJob_, bar_ ? bar_->GetSelection() : CDirRefTable(),
                            RefCountPtr<CThreadStore::CQuitThread>(new CThreadStore::CQuitThread), clock_};
    RefCountPtr<CThreadStore::CQuitThread> quit = job->quit;
    const DWORD thread = ThreadLib::CreateThread(&RunSizeJob, job);
    if (!thread) {
        delete job;
        return;
    }
    threads_.Add(quit, thread);
    ThreadLib::StartThread(thread);
}

LRESULT CPropsFileDlg::WindowProc(Message& message)
{
    if (message.message == kSizeMessage) {
        // A job asked to quit may post its last total after the new job's first ones.
        if (message.wParam != sizeJob_)
            return 0;
        ++sizeMessages_;
        if (const std::string* text = message.PayloadAs<std::string>()) {
            size_ = *text;
            SetDlgItemText(this, IDC_SIZE, size_.c_str());
        }
        return 0;
    }
    return 0;
}

void CPropsFileDlg::WriteAttribute(int id)
{
    QCheckBox* box = id == IDC_READ_ONLY ? readOnly_ : hidden_;
    box->setTristate(false);
    if (box->checkState() == Qt::PartiallyChecked)
        box->setCheckState(Qt::Checked);
    const bool wanted = box->isChecked();
    const CDirRefTable selection = bar_ ? bar_->GetSelection() : CDirRefTable();
    if (selection.GetCount() == 0)
        return;
    bool failed = false;
    bool positive = false, negative = false;
    for (std::int32_t i = 0; i < selection.GetCount(); ++i) {
        DirEntryRefCountPtr entry = selection.GetAtOrNull(i);
        auto current = [&] { return id == IDC_READ_ONLY ? entry->IsReadOnly() : entry->IsHidden(); };
        if (current() != wanted) {
            if (id == IDC_READ_ONLY)
                entry->SetReadOnly(wanted ? 1 : 0, kSetFileAndCatalogue);
            else
                entry->SetHidden(wanted ? 1 : 0, kSetFileAndCatalogue);
        }
        // The write may have been refused: the box shows what the entries are now.
        const bool now = current();
        failed |= now != wanted;
        (now ? positive : negative) = true;
    }
    if (failed) {
        SetBox(box, positive, negative);
        ResourceMessageBox(PropertiesModule(), IDS_PROPS_ATTRIBUTE_WRITE_FAILED, MB_OK | MB_ICONWARNING,
                           WindowHandle(window()));
    }
    if (bar_)
        bar_->NotifySelectionChanged(selection, id == IDC_READ_ONLY);
}

void CPropsFileDlg::BrowseToLocation()
{
    if (!bar_ || bar_->GetSelection().GetCount() == 0)
        return;
    DirEntryRefCountPtr parent;
    if (bar_->GetSelection().GetAtOrNull(0)->GetParentEntry(parent) && parent)
        bar_->BrowseToFolder(parent, CDirRefTable(bar_->GetSelection()));
}

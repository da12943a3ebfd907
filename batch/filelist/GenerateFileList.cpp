#include "batch/filelist/GenerateFileList.h"

#include "batch/BatchResources.h"
#include "core/Formatting.h"
#include "core/MetadataValue.h"
#include "core/Options.h"
#include "core/OptionsBrowser.h"
#include "core/WindowUtils.h"
#include "model/DataManagerContext.h"
#include "model/DirEntry.h"
#include "platform/base/LastError.h"
#include "platform/base/Time.h"
#include "platform/files/Paths.h"
#include "platform/files/PrivateFile.h"
#include "platform/locale/Locale.h"
#include "platform/locale/TextColumns.h"
#include "platform/shell/Shell.h"
#include "platform/sync/NamedSync.h"

#include <QApplication>
#include <QCursor>

#include <algorithm>

namespace {

constexpr int kMaximumWidth = 80;
constexpr char kFileName[] = "Folder-Contents.txt";

std::string Text(UINT id)
{
    return BatchString(id);
}

std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Printf(const char* format, ...)
{
    char buffer[1024];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(buffer, sizeof buffer, format, arguments);
    va_end(arguments);
    return buffer;
}

// Line breaks and tabs become blanks; a carriage return before a line feed goes.
std::string OneLine(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    std::replace(text.begin(), text.end(), '\n', ' ');
    std::replace(text.begin(), text.end(), '\t', ' ');
    return text;
}

std::string NowText(bool date)
{
    SYSTEMTIME now{};
    GetLocalTime(&now);
    char buffer[300] = {};
    if (date)
        FormatDateText(now, GetUserShortDatePattern().c_str(), buffer, sizeof buffer);
    else
        FormatTimeText(now, GetUserTimePattern().c_str(), buffer, sizeof buffer);
    return buffer;
}

} // namespace

// ---- The entries as a source

EntriesListSource::EntriesListSource(const CDirRefTable& entries, COptions* options, CDataManagerContext* context)
    : entries_(entries), context_(context)
{
    if (!options)
        return;
    LockHolder<CFileListOptions> holder(options->GetFileListOptions());
    if (!holder.Get())
        return;
    ColumnInfoTable table;
    holder.Get()->GetDetailsColumns(table);
    for (int i = 0; i < static_cast<int>(table.GetCount()); ++i) {
        Column column{0, -1};
        holder.Get()->GetDetailsColumnTag(i, &column.tag);
        holder.Get()->GetDetailsColumnGroup(i, &column.group);
        columns_.push_back(column);
    }
}

int EntriesListSource::GetItemCount()
{
    return entries_.GetCount();
}

std::string EntriesListSource::GetItemTitle(int item)
{
    return entries_[item] ? entries_[item]->GetTitle() : std::string();
}

bool EntriesListSource::IsItemContainer(int item)
{
    return entries_[item] && entries_[item]->IsContainer();
}

std::int64_t EntriesListSource::GetItemSize(int item)
{
    double size = 0;
    if (!entries_[item] || IsItemContainer(item) || !entries_[item]->GetSize(&size, kLoadCatalogueThenSource))
        return 0;
    return static_cast<std::int64_t>(size);
}

int EntriesListSource::GetColumnCount()
{
    return static_cast<int>(columns_.size());
}

std::string EntriesListSource::GetColumnTitle(int column)
{
    const Column& c = columns_[static_cast<std::size_t>(column)];
    const MetadataField* field = context_ ? context_->GetMetadataField(c.group, c.tag) : nullptr;
    return field ? field->GetName() : std::string();
}

bool EntriesListSource::GetColumnText(int item, int column, std::string* out)
{
    const Column& c = columns_[static_cast<std::size_t>(column)];
    MetadataValue value;
    return entries_[item] && entries_[item]->GetPropertyValue(c.group, c.tag, &value, kLoadCatalogueThenSource) &&
           value.Format(out);
}

// ---- The generator

CGenerateFileList::CGenerateFileList(FileListSource& source, QWidget* owner, const std::string& location, bool basket)
    : source_(source), owner_(owner), location_(basket ? Text(IDS_IMAGE_BASKET) : location), basket_(basket),
      itemCount_(source.GetItemCount()), columnCount_(std::max(1, source.GetColumnCount()))
{
    progress_.Create(BatchModule(), WindowHandle(owner), 500, 0, false);
    widths_.assign(static_cast<std::size_t>(columnCount_), 0);
}

CGenerateFileList::~CGenerateFileList()
{
    if (file_)
        std::fclose(file_);
    progress_.Close();
}

std::string CGenerateFileList::ItemText(int item, int column)
{
    if (column == 0) {
        const std::string title = source_.GetItemTitle(item);
        return source_.IsItemContainer(item) ? "[" + title + "]" : title;
    }
    std::string text;
    source_.GetColumnText(item, column, &text);
    return OneLine(text);
}

// Every tenth item the dialog moves and the user may cancel.
bool CGenerateFileList::Pump(int done)
{
    if (done % 10 != 0)
        return true;
    progress_.SetProgress(done, itemCount_);
    return progress_.PumpMessages() && !progress_.IsCancelled();
}

bool CGenerateFileList::Measure()
{
    for (int k = 0; k < columnCount_; ++k)
        widths_[static_cast<std::size_t>(k)] = DisplayColumns(source_.GetColumnTitle(k));
    for (int j = 0; j < itemCount_; ++j) {
        if (!Pump(j))
            return false;
        for (int k = 0; k < columnCount_; ++k) {
            const int columns = std::min(DisplayColumns(ItemText(j, k)), kMaximumWidth);
            widths_[static_cast<std::size_t>(k)] = std::max(widths_[static_cast<std::size_t>(k)], columns);
        }
    }
    return true;
}

// A private folder of the runtime folder, made for this list alone.
bool CGenerateFileList::OpenOutput()
{
    LONG error = ERROR_SUCCESS;
    std::string folder;
    const std::string runtime = NamedObjectFolder(&error);
    if (!runtime.empty())
        error = files::MakeTempFolder(runtime, "file-list-", &folder);
    if (error == ERROR_SUCCESS) {
        path_ = files::Join(folder, kFileName);
        file_ = files::CreatePrivateFile(path_, &error);
    }
    if (file_)
        return true;
    path_.clear();
    SetLastError(static_cast<DWORD>(error));
    ShowFileOperationError(BatchModule(), WindowHandle(owner_), IDS_CANNOT_SHOW_LIST);
    return false;
}

void CGenerateFileList::WriteCell(const std::string& text, int width)
{
    std::string cell = text;
    const int shown = DisplayColumns(text);
    if (shown < width)
        cell.append(static_cast<std::size_t>(width - shown), ' ');
    cell += "   ";
    std::fputs(cell.c_str(), file_);
}

void CGenerateFileList::WriteHeader()
{
    const std::string line = Text(IDS_LISTING) + " " + location_ + " " + Text(IDS_LISTED_AT) + " " + NowText(false) +
                             " " + Text(IDS_LISTED_ON) + " " + NowText(true) + "\n";
    std::fputs(line.c_str(), file_);
}

void CGenerateFileList::WriteSummary()
{
    int folders = 0;
    std::int64_t total = 0;
    for (int j = 0; j < itemCount_; ++j) {
        folders += source_.IsItemContainer(j) ? 1 : 0;
        total += source_.GetItemSize(j);
    }
    char size[64] = {}, grouped[200] = {};
    FormatFileSize(total, size);
    const auto bits = static_cast<std::uint64_t>(total);
    FormatInt64Grouped(static_cast<DWORD>(bits), static_cast<DWORD>(bits >> 32), grouped, sizeof grouped);
    const std::string line = Printf("%d %s    %d %s    %s (%s %s)\n\n", itemCount_ - folders, Text(IDS_FILES).c_str(),
                                    folders, Text(IDS_SUBFOLDERS).c_str(), size, grouped, Text(IDS_BYTES).c_str());
    std::fputs(line.c_str(), file_);
}

void CGenerateFileList::WriteTitles()
{
    for (int k = 0; k < columnCount_; ++k)
        WriteCell(source_.GetColumnTitle(k), widths_[static_cast<std::size_t>(k)]);
    std::fputs("\n", file_);
    for (int k = 0; k < columnCount_; ++k) {
        const int width = widths_[static_cast<std::size_t>(k)];
        std::fputs((std::string(static_cast<std::size_t>(std::min(width, 255)), '-') + "   ").c_str(), file_);
    }
    std::fputs("\n", file_);
}

bool CGenerateFileList::WriteAll()
{
    WriteHeader();
    WriteSummary();
    WriteTitles();
    for (int j = 0; j < itemCount_; ++j) {
        for (int k = 0; k < columnCount_; ++k)
            WriteCell(ItemText(j, k), widths_[static_cast<std::size_t>(k)]);
        std::fputs("\n", file_);
        if (!Pump(j))
            return false;
    }
    return true;
}

bool CGenerateFileList::Run()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    progress_.SetTitleRes(IDS_GENERATE_LIST);
    progress_.SetMessageRes(IDS_SCANNING);
    bool done = Measure();
    if (done) {
        progress_.SetMessageRes(IDS_WRITING);
        done = OpenOutput() && WriteAll();
    }
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (done) {
        progress_.Hide();
        if (shell::ShellOpen(path_, "open") != ERROR_SUCCESS) {
            ShowFileOperationError(BatchModule(), WindowHandle(owner_), IDS_CANNOT_SHOW_LIST);
            done = false;
        }
    }
    QApplication::restoreOverrideCursor();
    return done;
}

#include "model/EntryClipboard.h"

#include "imaging/Dib.h"
#include "model/FileOperation.h"
#include "model/VirtualFolder.h"
#include "platform/ui/ClipboardFiles.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QList>
#include <QUrl>

namespace {

QByteArray FileUrl(const std::string& path)
{
    return QUrl::fromLocalFile(QString::fromStdString(path)).toEncoded();
}

// One URL a line, each line ended by CR LF, as text/uri-list asks.
QByteArray UriList(const std::vector<std::string>& paths)
{
    QByteArray list;
    for (const std::string& path : paths)
        list += FileUrl(path) + "\r\n";
    return list;
}

// Where an entry is for outside use (a shortcut's target), "" when it has no path there.
std::string OutsidePath(CDirEntry& entry)
{
    std::string path;
    if (!entry.GetDisplayName(path, 6))
        return {};
    return path;
}

std::string DisplayPath(CDirEntry& entry)
{
    std::string path;
    entry.GetDisplayName(path);
    return path.empty() ? entry.GetPath() : path;
}

} // namespace

Qt::DropActions DropActionsOfEffects(DWORD effects)
{
    Qt::DropActions actions;
    if (effects & DROPEFFECT_COPY)
        actions |= Qt::CopyAction;
    if (effects & DROPEFFECT_MOVE)
        actions |= Qt::MoveAction;
    if (effects & DROPEFFECT_LINK)
        actions |= Qt::LinkAction;
    return actions;
}

// ---- DirEntriesDataObject

int DirEntriesDataObject::SetEntries(const CDirRefTable& entries)
{
    entries_ = entries;
    allowedEffects_ = 0;
    if (entries_.GetCount() == 0)
        return 0;
    allowedEffects_ = DROPEFFECT_COPY | DROPEFFECT_MOVE | DROPEFFECT_LINK;
    for (std::int32_t i = 0; i < entries_.GetCount(); ++i) {
        CDirEntry& entry = *entries_[i].Get();
        RefCountPtr<CVirtualFolder> folder = entry.GetFolder();
        if (!folder)
            continue;
        const std::string path = entry.GetPath();
        ItemIDListHolder idList;
        entry.GetIDList(idList);
        if (!folder->CanMove(path, idList.Get()))
            allowedEffects_ &= ~DWORD{DROPEFFECT_MOVE};
        if (!folder->CanCopy(path, idList.Get()))
            allowedEffects_ &= ~DWORD{DROPEFFECT_COPY};
    }
    return 1;
}

QStringList DirEntriesDataObject::formats() const
{
    return {QString::fromLatin1(kUriListMime)};
}

bool DirEntriesDataObject::hasFormat(const QString& mimeType) const
{
    return mimeType == QLatin1String(kUriListMime);
}

QVariant DirEntriesDataObject::retrieveData(const QString& mimeType, QMetaType type) const
{
    const bool category = mimeType == QLatin1String(kFilesToCategoryMime);
    if ((!category && mimeType != QLatin1String(kUriListMime)) || entries_.GetCount() == 0)
        return {};
    std::vector<std::string> paths;
    for (std::int32_t i = 0; i < entries_.GetCount(); ++i) {
        std::string path = category ? entries_[i]->GetPath(true) : OutsidePath(*entries_[i].Get());
        if (path.empty())
            return {};
        paths.push_back(std::move(path));
    }
    return UriList(paths);
}

// ---- CCutPasteDataSource

CCutPasteDataSource::CCutPasteDataSource(IEntryBrowser* owner) : owner_(owner)
{
    if (owner_)
        frame_ = owner_->GetFrameWndFromIBrowser();
}

void CCutPasteDataSource::SetEntries(const CDirRefTable& entries, bool cut, bool withHtml)
{
    std::vector<std::string> shown, full;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i) {
        shown.push_back(DisplayPath(*entries[i].Get()));
        full.push_back(entries[i]->GetPath());
    }
    SetPaths(shown, full, cut, withHtml, "\n");
}

void CCutPasteDataSource::SetPaths(const std::vector<std::string>& shown, const std::vector<std::string>& full,
                                   bool cut, bool withHtml, const char* lineBreak)
{
    cut_ = cut;
    QByteArray text, html, gnome = cut ? "cut" : "copy";
    for (const std::string& path : shown) {
        if (!text.isEmpty())
            text += lineBreak;
        text += QByteArray::fromStdString(path);
        // The address is percent-encoded and then escaped for HTML, so no name can end the
        // attribute or the tag.
        html += "<IMG src=\"" + QString::fromUtf8(FileUrl(path)).toHtmlEscaped().toUtf8() + "\">";
        gnome += "\n" + FileUrl(path);
    }
    setData(QString::fromLatin1(kUriListMime), UriList(shown));
    setData(QString::fromLatin1(kPlainTextMime), text);
    if (withHtml)
        setData(QString::fromLatin1(kHtmlMime), html);
    setData(QString::fromLatin1(kGnomeCopiedFilesMime), gnome);
    setData(QString::fromLatin1(kKdeCutSelectionMime), cut ? "1" : "0");
    setData(QString::fromLatin1(kFilesToCategoryMime), UriList(full));
}

void CCutPasteDataSource::OnSetData(DWORD performedEffect)
{
    if (owner_ && IsWindow(frame_)) {
        if (performedEffect == DROPEFFECT_COPY)
            owner_->HandlePaste(1, 1);
        else if (performedEffect == DROPEFFECT_MOVE)
            owner_->HandlePaste(1, 0);
        else
            owner_->HandlePaste(0, 0);
    }
    QGuiApplication::clipboard()->clear();
}

bool PlaceEntriesOnClipboard(const CDirRefTable& entries, bool cut, bool withHtml, IEntryBrowser* owner)
{
    if (entries.GetCount() == 0)
        return false;
    auto* source = new CCutPasteDataSource(owner);
    source->SetEntries(entries, cut, withHtml);
    QGuiApplication::clipboard()->setMimeData(source);
    return true;
}

// ---- DropDataReader

void DropDataReader::ReadFormats(const QMimeData* data)
{
    Clear();
    if (!data)
        return;
    auto read = [data](const char* type, std::optional<QByteArray>& out) {
        if (data->hasFormat(QString::fromLatin1(type)))
            out = data->data(QString::fromLatin1(type));
    };
    read(kUriListMime, uriList_);
    read(kGnomeCopiedFilesMime, gnomeFiles_);
    read(kKdeCutSelectionMime, kdeCut_);
    read(kFilesToCategoryMime, categoryFiles_);
}

bool DropDataReader::CollectEntries(bool extract, bool useCategoryFormat)
{
    files_.clear();
    flags_ = 0;
    if (useCategoryFormat && categoryFiles_)
        files_ = LocalFilesOfUriList(*categoryFiles_);
    if (files_.empty() && uriList_)
        files_ = LocalFilesOfUriList(*uriList_);
    if (files_.empty() && gnomeFiles_) { // its first line is the cut-or-copy word
        const qsizetype end = gnomeFiles_->indexOf('\n');
        if (end >= 0)
            files_ = LocalFilesOfUriList(gnomeFiles_->mid(end + 1));
    }
    return !files_.empty();
}

bool DropDataReader::GetPreferredDropEffect(DWORD* effect) const
{
    if (gnomeFiles_) {
        const qsizetype end = gnomeFiles_->indexOf('\n');
        const QByteArray word = (end < 0 ? *gnomeFiles_ : gnomeFiles_->left(end)).trimmed();
        *effect = word == "cut" ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
        return true;
    }
    if (kdeCut_) {
        *effect = kdeCut_->trimmed() == "1" ? DROPEFFECT_MOVE : DROPEFFECT_COPY;
        return true;
    }
    return false;
}

void DropDataReader::Clear()
{
    flags_ = 0;
    files_.clear();
    uriList_.reset();
    gnomeFiles_.reset();
    kdeCut_.reset();
    categoryFiles_.reset();
}

bool CanPasteFromClipboard(bool entriesOnly)
{
    const QMimeData* data = QGuiApplication::clipboard()->mimeData();
    if (!data)
        return false;
    DropDataReader reader;
    reader.ReadFormats(data);
    if (reader.HasFiles())
        return true;
    if (data->hasFormat(QString::fromLatin1(kCategoryDropMime)))
        return true;
    return !entriesOnly && ClipboardHasImage();
}

// The browser's status bar (what the list holds, what is selected or focused: its name, size
// and date, dimensions and caption) and its window title (where the browser is).

#include "browser/Browser.h"

#include "browser/BrowserFileList.h"
#include "browser/BrowserListStrings.h"
#include "browser/BrowserOptionAccess.h"
#include "browser/BrowserResources.h"
#include "browser/panes/DockingShells.h"
#include "core/Formatting.h"
#include "platform/base/Time.h"

#include <QFontMetrics>
#include <QStatusBar>

#include <initializer_list>

namespace {

constexpr UINT kStatusPaneId = 2145;

// The table's text with its "%d" and "%s" markers replaced by the arguments in order.
std::string FillFormat(const char* format, std::initializer_list<std::string> arguments)
{
    std::string out = format ? format : "";
    auto next = arguments.begin();
    for (std::size_t at = 0; next != arguments.end();) {
        const std::size_t marker = out.find('%', at);
        if (marker == std::string::npos || marker + 1 >= out.size())
            break;
        if (out[marker + 1] != 'd' && out[marker + 1] != 's') {
            at = marker + 1;
            continue;
        }
        out.replace(marker, 2, *next);
        at = marker + next->size();
        ++next;
    }
    return out;
}

std::string SizeText(std::int64_t bytes)
{
    char text[kFileSizeTextSize];
    FormatFileSize(bytes, text);
    return text;
}

// At most the first count characters of the text (never a broken character).
std::string FirstCharacters(const std::string& text, int count)
{
    const std::u32string characters = QString::fromStdString(text).toStdU32String();
    if (static_cast<int>(characters.size()) <= count)
        return text;
    return QString::fromStdU32String(characters.substr(0, static_cast<std::size_t>(count))).toStdString();
}

int CharacterCount(const std::string& text)
{
    return static_cast<int>(QString::fromStdString(text).toStdU32String().size());
}

// The entry's title; a shortcut adds its target's path. Forty characters show in full, more
// are cut to 37 and "...".
std::string NameText(CDirEntry& entry)
{
    std::string text = entry.GetTitle();
    if (entry.IsShortcut())
        if (DirEntryRefCountPtr target = entry.GetShortcutTarget())
            text += " -> " + target->GetPath();
    if (CharacterCount(text) >= 41)
        text = FirstCharacters(text, 37) + "...";
    return text;
}

// The date the "StatusbarDateType" option names, with its label; a zero time is "N/A".
std::string DateText(CDirEntry& entry, int dateType)
{
    FILETIME time{};
    UINT label = IDS_BROWSER_MODIFIED_DATE;
    switch (dateType) {
    case 1:
        label = IDS_BROWSER_CREATED_DATE;
        entry.GetCreatedTime(&time, kLoadCatalogueThenSource);
        break;
    case 2:
        label = IDS_BROWSER_ACCESSED_DATE;
        entry.GetAccessedTime(&time, kLoadCatalogueThenSource);
        break;
    case 3:
        label = IDS_BROWSER_CATALOGUE_DATE;
        time = entry.GetDatabaseDate(kLoadCatalogueOnly);
        break;
    case 4:
        label = IDS_BROWSER_EXIF_DATE;
        if (!entry.GetExifDate(&time, kLoadCatalogueThenSource))
            time = FILETIME{};
        break;
    default: entry.GetModifiedTime(&time, kLoadCatalogueThenSource); break;
    }
    std::string text = std::string(BrowserListString(label)) + ": ";
    if (time.dwLowDateTime == 0 && time.dwHighDateTime == 0)
        return text + BrowserListString(IDS_BROWSER_NOT_AVAILABLE);
    FILETIME local{};
    SYSTEMTIME st{};
    char buffer[128] = {};
    if (FileTimeToLocalFileTime(&time, &local) && FileTimeToSystemTime(&local, &st))
        FormatLocaleDateTime(st, buffer, static_cast<int>(sizeof buffer), true, true);
    return text + buffer;
}

} // namespace

void CBrowser::UpdateStatusBar(const CDirRefTable& entries)
{
    if (!statusBar_ || !list_)
        return;
    std::string texts[5];
    const int count = list_->GetItemCount();
    texts[0] = count == 1 ? BrowserListString(IDS_BROWSER_ONE_OBJECT)
                          : FillFormat(BrowserListString(IDS_BROWSER_OBJECTS), {std::to_string(count)});
    if (!totalSizeText_.empty())
        texts[0] = FirstCharacters(texts[0] + " (" + totalSizeText_ + ")", 99);

    DirEntryRefCountPtr focused;
    GetFocusedEntry(kSourceFocused, &focused);
    const CSelectionProperties* summary = GetFocusedSelectionProperties();
    bool single = false;
    if (summary && summary->itemCount > 1) {
        int containers = 0;
        for (std::int32_t i = 0; i < entries.GetCount(); ++i)
            containers += entries[i]->IsContainer() ? 1 : 0;
        texts[1] = FillFormat(BrowserListString(IDS_BROWSER_SELECTED_FILES),
                              {std::to_string(summary->itemCount - containers), SizeText(list_->GetSelectedSize())});
    } else if (focused) {
        single = true;
        CDirEntry& entry = *focused.Get();
        texts[1] = NameText(entry);
        if (!entry.IsVolumeRoot()) {
            double size = 0;
            if ((entry.IsFile() || entry.IsImage()) && !entry.IsContainer() &&
                entry.GetSize(&size, kLoadCatalogueThenSource))
                texts[2] = SizeText(static_cast<std::int64_t>(size)) + ", ";
        }
        const int dateType = WithOptions(options_, &COptions::GetBrowserOptions,
                                         [](CBrowserOptions& o) { return o.statusbarDateType; });
        texts[2] += DateText(entry, dateType);
        if (entry.IsImage()) {
            std::string dimensions;
            if (entry.GetDimensionsText(&dimensions, kLoadCatalogueThenSource))
                texts[3] = FirstCharacters(dimensions, 259);
        }
        texts[4] = FirstCharacters(entry.GetCaption(kLoadCatalogueOnly), 259);
    }

    statusTexts_.clear();
    std::vector<UINT> ids;
    std::vector<int> widths;
    const QFontMetrics metrics(statusBar_->font());
    for (const std::string& text : texts) {
        if (text.empty())
            continue;
        statusTexts_.push_back(text);
        ids.push_back(kStatusPaneId);
        widths.push_back(metrics.horizontalAdvance(QString::fromStdString(text)) + 10);
    }
    ids.push_back(0);
    widths.push_back(-1);
    SetIndicators(ids.data(), static_cast<int>(ids.size()), static_cast<int>(ids.size()) - 1);
    for (std::size_t i = 0; i < statusTexts_.size(); ++i) {
        SetPaneWidth(static_cast<int>(i), widths[i]);
        SetPaneText(static_cast<int>(i), statusTexts_[i].c_str());
    }
    if (single && statusTexts_.size() > 1)
        SetPaneIcon(1, focused->GetIcon(false));
}

// The described location (a single folder by its own name unless the full path is asked),
// then " - " and the product.
void CBrowser::UpdateWindowTitle()
{
    std::string text;
    viewFilter_->GetDescription(text);
    const int fullPath =
        WithOptions(options_, &COptions::GetBrowserOptions, [](CBrowserOptions& o) { return o.showFullPathInTitle; });
    if (viewFilter_->IsSingleFolderView() && !fullPath) {
        const std::size_t slash = text.find_last_of('/');
        if (slash != std::string::npos && slash + 1 < text.size())
            text = text.substr(slash + 1);
    }
    text += " - ";
    text += BrowserString(IDS_BROWSER_PRODUCT_TITLE);
    const QString title = QString::fromStdString(text);
    if (windowTitle() != title)
        setWindowTitle(title);
}

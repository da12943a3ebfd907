#include "core/ShellUtils.h"

#include "core/Formatting.h"
#include "core/RegKey.h"
#include "core/ShellContextMenu.h"
#include "platform/files/Paths.h"
#include "platform/settings/Registry.h"
#include "platform/shell/Associations.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Drawing.h"

#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QLocale>

#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t kMaxListLine = 4096;
constexpr std::size_t kMaxPath = 259;

constexpr const char* kInvalidValue = "輸入的值無效。";
constexpr const char* kFileNameTitle = "檔案名稱";
constexpr const char* kNameRequired = "必須輸入檔案名稱。";
constexpr const char* kNameCharacters = "檔案名稱不能包含下列任何字元:\n\\ / : * ? \" < > |";
constexpr const char* kNameInvalid = "檔案名稱無效或太長。";

bool Warn(HWND parent, const char* text, const char* title)
{
    if (parent)
        MessageBox(parent, text, title, MB_OK | MB_ICONWARNING);
    return false;
}

UINT SystemTimeFormat()
{
    static const UINT format = RegisterClipboardFormat(kSystemTimeClipboardFormat);
    return format;
}

}  // namespace

bool IsValidSystemTime(const SYSTEMTIME& st)
{
    return st.wYear > 1700 && st.wYear < 2400 && st.wMonth <= 12 && st.wDay <= 31;
}

int FormatExifDateTime(const SYSTEMTIME& st, std::string* text)
{
    char buffer[32];
    std::snprintf(buffer, sizeof(buffer), "%04hd:%02hd:%02hd %02hd:%02hd:%02hd", static_cast<short>(st.wYear),
                  static_cast<short>(st.wMonth), static_cast<short>(st.wDay), static_cast<short>(st.wHour),
                  static_cast<short>(st.wMinute), static_cast<short>(st.wSecond));
    *text = buffer;
    return 1;
}

bool CopyDateToClipboard(HWND /*owner*/, const SYSTEMTIME& st)
{
    if (!IsValidSystemTime(st))
        return false;
    static_assert(sizeof(SYSTEMTIME) == 16);
    std::vector<BYTE> block(sizeof(SYSTEMTIME));
    std::memcpy(block.data(), &st, sizeof(st));
    char text[128] = {};
    FormatLocaleDateTime(st, text, sizeof(text), true, true);
    ClipboardWriter writer;
    writer.Set(SystemTimeFormat(), std::move(block));
    writer.Set(CF_TEXT, std::vector<BYTE>(text, text + std::strlen(text)));
    return writer.Commit();
}

bool PasteDateFromClipboard(HWND /*owner*/, SYSTEMTIME* st)
{
    *st = SYSTEMTIME{};
    std::vector<BYTE> data;
    if (GetClipboardData(SystemTimeFormat(), data)) {
        // A block of another size is no SYSTEMTIME of ours.
        if (data.size() == sizeof(SYSTEMTIME))
            std::memcpy(st, data.data(), sizeof(SYSTEMTIME));
    } else if (GetClipboardData(CF_TEXT, data)) {
        const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data.data()), qsizetype(data.size())).trimmed();
        const QLocale locale;
        QDateTime when = locale.toDateTime(text, QLocale::ShortFormat);
        if (!when.isValid())
            when = QDateTime(locale.toDate(text, QLocale::ShortFormat), QTime(0, 0));
        if (when.isValid()) {
            st->wYear = WORD(when.date().year());
            st->wMonth = WORD(when.date().month());
            st->wDayOfWeek = WORD(when.date().dayOfWeek() % 7);
            st->wDay = WORD(when.date().day());
            st->wHour = WORD(when.time().hour());
            st->wMinute = WORD(when.time().minute());
            st->wSecond = WORD(when.time().second());
        }
    }
    return IsValidSystemTime(*st);
}

bool ValidateNumberText(HWND parent, const char* title, const char* text)
{
    const char* p = text ? text : "";
    if (*p == '+' || *p == '-')
        ++p;
    bool point = false;
    for (; *p; ++p) {
        if (*p == '.' && !point)
            point = true;
        else if (*p < '0' || *p > '9')
            return Warn(parent, kInvalidValue, title);
    }
    return true;
}

bool ValidateFileName(HWND parent, const char* name)
{
    const std::string_view text = name ? name : "";
    if (text.find_first_not_of(' ') == std::string_view::npos)
        return Warn(parent, kNameRequired, kFileNameTitle);
    if (text.find_first_of("\\/:*?\"<>|") != std::string_view::npos)
        return Warn(parent, kNameCharacters, kFileNameTitle);
    if (text == "." || text == "..")
        return Warn(parent, kNameInvalid, kFileNameTitle);
    return true;
}

std::string PackComboHistory(const std::vector<std::string>& items, int maxItems, int maxBytes)
{
    std::size_t count = items.size();
    if (maxItems > 0 && std::size_t(maxItems) < count)
        count = std::size_t(maxItems);
    std::string value;
    for (std::size_t i = 0; i < count; ++i) {
        if (maxBytes > 0 && value.size() + items[i].size() + 1 > std::size_t(maxBytes))
            break;
        value += items[i];
        value += '\0';
    }
    value += '\0';
    return value;
}

std::vector<std::string> UnpackComboHistory(std::string_view value)
{
    std::vector<std::string> items;
    while (!value.empty()) {
        const std::size_t end = value.find('\0');
        const std::string_view text = value.substr(0, end);
        if (text.empty())
            break;
        items.emplace_back(text);
        if (end == std::string_view::npos)
            break;
        value.remove_prefix(end + 1);
    }
    return items;
}

bool SaveComboBoxExHistory(QComboBox* combo, bool moveCurrentToTop, int maxItems, int maxBytes, const char* key,
                           const char* valueName)
{
    if (moveCurrentToTop) {
        const QString current = combo->currentIndex() > 0 ? combo->itemText(combo->currentIndex()) : combo->currentText();
        if (!current.isEmpty()) {
            const int same = combo->findText(current, Qt::MatchExactly | Qt::MatchCaseSensitive);
            if (same >= 0)
                combo->removeItem(same);
            combo->insertItem(0, current);
            combo->setCurrentIndex(0);
        }
    }
    std::vector<std::string> items;
    for (int i = 0; i < combo->count(); ++i)
        items.push_back(combo->itemText(i).toStdString());
    const std::string value = PackComboHistory(items, maxItems, maxBytes);
    RegKey settings;
    if (settings.CreateWriteKey(HKEY_CURRENT_USER, key) != ERROR_SUCCESS)
        return false;
    return settings.WriteBinary(valueName, value.data(), DWORD(value.size())) == ERROR_SUCCESS;
}

bool LoadComboBoxExHistory(QComboBox* combo, const char* key, const char* valueName)
{
    RegKey settings;
    if (settings.OpenReadKey(HKEY_CURRENT_USER, key) != ERROR_SUCCESS)
        return false;
    DWORD size = 0;
    std::unique_ptr<BYTE[]> value(settings.ReadValueAlloc(valueName, &size));
    if (!value)
        return false;
    for (const std::string& text : UnpackComboHistory({reinterpret_cast<const char*>(value.get()), size}))
        if (files::Exists(text))
            combo->addItem(QString::fromStdString(text));
    return true;
}

std::vector<std::string> ParseFileListText(std::string_view text)
{
    std::vector<std::string> paths;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, std::min(end, kMaxListLine));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        std::string_view path;
        if (!line.empty() && line.front() == '"') {
            path = line.substr(1, line.find('"', 1) - 1);
        } else {
            path = line.substr(0, line.find_first_of(" \t"));
        }
        if (path.empty())
            break;
        if (path.size() > kMaxPath)
            continue;
        paths.emplace_back(path);
    }
    return paths;
}

bool ShellOpenFile(const std::string& file, const std::string& directory, const char* verb)
{
    std::string target = file;
    if (!directory.empty() && !file.empty() && file.front() != '/')
        target = directory + "/" + file;
    // A type that no program is associated with: the user chooses among those that claim it.
    if (files::Exists(target) && shell::DefaultApplicationFor(shell::FileMimeType(target)).empty()) {
        const QPoint at = QCursor::pos();
        return ShowShellContextMenu(nullptr, {target}, at.x(), at.y());
    }
    return shell::ShellOpen(target, verb && *verb ? verb : "open") == ERROR_SUCCESS;
}

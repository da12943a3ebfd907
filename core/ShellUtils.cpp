#include "core/ShellUtils.h"

#include "core/FileVersionInfo.h"
#include "core/Formatting.h"
#include "core/RegKey.h"
#include "core/ShellContextMenu.h"
#include "platform/locale/Locale.h"
#include "platform/files/Paths.h"
#include "platform/settings/Registry.h"
#include "platform/shell/Associations.h"
#include "platform/shell/Shell.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/Drawing.h"

#include <QComboBox>
#include <QCursor>
#include <QDateTime>
#include <QFileDialog>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <memory>
#include <optional>

namespace {

constexpr std::size_t kMaxListLine = 4096;
constexpr std::size_t kMaxPath = 259;

constexpr const char* kInvalidValue = "輸入的值無效。";
constexpr const char* kRenameRefusedTitle = "不能對物件進行更名。";
constexpr const char* kNameRequired = "必須輸入檔案名稱。";
constexpr const char* kNameCharacters = "檔案名稱不能包含下列任何字元:\n\\ / : * ? \" < > |";
constexpr const char* kNameInvalid = "檔案名稱無效或太長。";
constexpr const char* kProgramTitle = "選擇程式";
constexpr const char* kProgramFilter = "可執行檔 (*)";
// Where the desktop keeps the programs that users start.
constexpr const char* kProgramsFolder = "/usr/bin";


enum : int {
    IDD_EDIT_FILE_NAME = 114,
    IDC_FILE_NAME = 3100,
    IDC_PROGRAM_DESCRIPTION = 3805,
    IDC_PROGRAM_ICON = 3864,
    IDC_PROGRAM_PATH = 3866,
};

const DialogItemResource kEditFileNameItems[] = {
    {"Static", "名稱(&N):", -1, 7, 9, 40, 8, WS_VISIBLE},
    {"Edit", "", IDC_FILE_NAME, 50, 7, 170, 14, DWORD{WS_VISIBLE} | WS_TABSTOP | WS_BORDER},
    {"Button", "確定", IDOK, 116, 28, 50, 14, DWORD{WS_VISIBLE} | WS_TABSTOP | BS_DEFPUSHBUTTON},
    {"Button", "取消", IDCANCEL, 170, 28, 50, 14, DWORD{WS_VISIBLE} | WS_TABSTOP | BS_PUSHBUTTON},
};
const DialogResource kEditFileNameDialog = {"更名檔案", 0, 0, 227, 49, DS_SETFONT, "MS Shell Dlg", 8,
                                            kEditFileNameItems, std::size(kEditFileNameItems)};

HINSTANCE ProgramModule()
{
    static HINSTANCE module = [] {
        HINSTANCE instance = RegisterStringTable("Lumvex7", nullptr, 0);
        RegisterDialog(instance, IDD_EDIT_FILE_NAME, kEditFileNameDialog);
        return instance;
    }();
    return module;
}
[[maybe_unused]] const bool kTemplatesListed = ListDialogTemplates([] { ProgramModule(); });

class EditFileNameDlg : public DialogBase {
public:
    EditFileNameDlg(QWidget* parent, std::string* name) : DialogBase(parent), name_(name), original_(*name)
    {
        if (std::optional<DialogTemplate> dialogTemplate = FindDialogTemplate(ProgramModule(), IDD_EDIT_FILE_NAME)) {
            PutGuiFont(*dialogTemplate, DoubleByteSystem(), UserInterfaceFont());
            BuildDialogControls(this, *dialogTemplate);
        }
    }

    BOOL OnInitDialog() override
    {
        auto* edit = qobject_cast<QLineEdit*>(Item(IDC_FILE_NAME));
        if (!edit)
            return TRUE;
        edit->setMaxLength(int(kMaxPath));
        edit->setText(QString::fromStdString(original_));
        connect(edit, &QLineEdit::textChanged, this, [this](const QString& text) {
            EnableDlgItem(this, IDOK, text.toStdString() != original_);
        });
        EnableDlgItem(this, IDOK, false);
        if (QWidget* parent = parentWidget())
            move(parent->frameGeometry().center() - rect().center());
        return TRUE;
    }

    void OnOK() override
    {
        const std::string text = GetDlgItemText(this, IDC_FILE_NAME);
        if (text == original_ || !ValidateFileName(WindowHandle(this), text.c_str()))
            return;
        *name_ = text;
        EndDialog(IDOK);
    }

    void OnCancel() override { EndDialog(0); }

private:
    std::string* name_;
    const std::string original_;
};

// What the program says of itself: its version information's description, else its name
// without extension.
std::string ProgramDescription(const std::string& path)
{
    FileVersionInfo info(path);
    char text[256];
    const int length = info.GetFileDescription(text, int(sizeof(text)));
    if (length > 0)
        return std::string(text, std::size_t(std::min<int>(length, int(sizeof(text)))));
    std::string name(files::FileName(path));
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos || dot == 0 ? name : name.substr(0, dot);
}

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
        // First as the suite writes dates itself (a date copied from another field), then as the
        // desktop's locale does.
        char pattern[128];
        GetLocaleDateTimePattern(pattern, sizeof pattern, true, true);
        if (ParseDateTimeText(text.toStdString(), pattern, st))
            return IsValidSystemTime(*st);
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
        return Warn(parent, kNameRequired, kRenameRefusedTitle);
    if (text.find_first_of("\\/:*?\"<>|") != std::string_view::npos)
        return Warn(parent, kNameCharacters, kRenameRefusedTitle);
    if (text == "." || text == "..")
        return Warn(parent, kNameInvalid, kRenameRefusedTitle);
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

namespace {

// The packed history under the user's key; nothing when the key or the value is missing.
std::optional<std::vector<std::string>> ReadHistoryValue(const char* key, const char* valueName)
{
    RegKey settings;
    if (settings.OpenReadKey(HKEY_CURRENT_USER, key) != ERROR_SUCCESS)
        return std::nullopt;
    DWORD size = 0;
    std::unique_ptr<BYTE[]> value(settings.ReadValueAlloc(valueName, &size));
    if (!value)
        return std::nullopt;
    return UnpackComboHistory({reinterpret_cast<const char*>(value.get()), size});
}

bool WriteHistoryValue(const char* key, const char* valueName, const std::vector<std::string>& items, int maxItems,
                       int maxBytes)
{
    const std::string value = PackComboHistory(items, maxItems, maxBytes);
    RegKey settings;
    if (settings.CreateWriteKey(HKEY_CURRENT_USER, key) != ERROR_SUCCESS)
        return false;
    return settings.WriteBinary(valueName, value.data(), DWORD(value.size())) == ERROR_SUCCESS;
}

} // namespace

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
    return WriteHistoryValue(key, valueName, items, maxItems, maxBytes);
}

bool LoadComboBoxExHistory(QComboBox* combo, const char* key, const char* valueName)
{
    return LoadComboBoxExHistory(combo, key, valueName, [](const std::string& text) { return files::Exists(text); });
}

bool LoadComboBoxExHistory(QComboBox* combo, const char* key, const char* valueName,
                           const std::function<bool(const std::string& text)>& keep)
{
    const std::optional<std::vector<std::string>> items = ReadHistoryValue(key, valueName);
    if (!items)
        return false;
    for (const std::string& text : *items)
        if (keep(text))
            combo->addItem(QString::fromStdString(text));
    return true;
}

namespace {

constexpr const char* kTransferHistoryValue = "HistMCFDestFolder";
constexpr int kMaxTransferHistory = 100;
const std::vector<std::string> kNoHistory;

} // namespace

std::string TransferStartFolder(const char* key, const std::string& sourceFolder)
{
    const std::vector<std::string> history = ReadHistoryValue(key, kTransferHistoryValue).value_or(kNoHistory);
    for (const std::string& folder : history) {
        std::error_code error;
        if (std::filesystem::is_directory(folder, error))
            return folder;
    }
    return sourceFolder;
}

void RememberTransferDestination(const char* key, const std::string& folder)
{
    if (folder.empty())
        return;
    RememberTransferDestination(key, folder, ReadHistoryValue(key, kTransferHistoryValue).value_or(kNoHistory));
}

void RememberTransferDestination(const char* key, const std::string& folder, std::vector<std::string> history)
{
    if (folder.empty())
        return;
    history.erase(std::remove(history.begin(), history.end(), folder), history.end());
    history.insert(history.begin(), folder);
    WriteHistoryValue(key, kTransferHistoryValue, history, kMaxTransferHistory, 0);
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

bool GetMyPicturesIDList(LPITEMIDLIST* list)
{
    // A new account may have neither folder yet: the home folder then, which always exists, so
    // that the first start does not greet the user with a folder that cannot be shown.
    std::string folder = shell::GetSpecialFolder(shell::SpecialFolder::Pictures);
    if (!files::IsFolder(folder))
        folder = shell::GetSpecialFolder(shell::SpecialFolder::Documents);
    if (!files::IsFolder(folder))
        folder = shell::GetSpecialFolder(shell::SpecialFolder::Home);
    *list = shell::ItemIdListFromPath(folder);
    return *list != nullptr;
}

void DeleteGrayedMenuItems(QMenu* menu, CommandTarget* target)
{
    const QList<QAction*> actions = menu->actions();
    for (auto item = actions.crbegin(); item != actions.crend(); ++item) {
        QAction* action = *item;
        if (action->isSeparator())
            continue;
        bool grayed = false;
        if (QMenu* sub = action->menu()) {
            DeleteGrayedMenuItems(sub, target);
            grayed = sub->actions().isEmpty();
        } else {
            bool known = false;
            const UINT id = action->data().toUInt(&known);
            CmdUI ui(id);
            if (!known || !target->OnUpdateCommand(ui))
                ui.Enable(known && target->HasCommandHandler(id));
            action->setEnabled(ui.IsEnabled());
            grayed = !ui.IsEnabled();
        }
        if (!grayed)
            continue;
        menu->removeAction(action);
        QObject* owner = action->menu() ? static_cast<QObject*>(action->menu()) : action;
        if (owner->parent() == menu)
            delete owner;
    }
}

int EditFileNameDialog(HWND parent, std::string* name)
{
    EditFileNameDlg dialog(WidgetFromHandle(parent), name);
    return dialog.DoModal() == IDOK ? IDOK : 0;
}

int BrowseForProgram(QWidget* dialog)
{
    const std::string start = GetDlgItemText(dialog, IDC_PROGRAM_DESCRIPTION);
    QFileDialog chooser(dialog, QString::fromUtf8(kProgramTitle), QString::fromUtf8(kProgramsFolder),
                        QString::fromUtf8(kProgramFilter));
    chooser.setFileMode(QFileDialog::ExistingFile);
    chooser.setOptions(QFileDialog::DontUseNativeDialog);
    chooser.setFilter(QDir::AllDirs | QDir::Files | QDir::Executable | QDir::NoDotAndDotDot);
    if (!start.empty())
        chooser.selectFile(QString::fromStdString(start));
    if (chooser.exec() != QDialog::Accepted || chooser.selectedFiles().isEmpty())
        return IDCANCEL;
    const std::string path = chooser.selectedFiles().first().toStdString();
    SetDlgItemText(dialog, IDC_PROGRAM_PATH, path.c_str());
    if (auto* icon = qobject_cast<QLabel*>(GetDlgItem(dialog, IDC_PROGRAM_ICON)))
        icon->setPixmap(shell::FileTypeIcon(path).pixmap(16, 16));
    SetDlgItemText(dialog, IDC_PROGRAM_DESCRIPTION, ProgramDescription(path).c_str());
    if (auto* description = qobject_cast<QLineEdit*>(GetDlgItem(dialog, IDC_PROGRAM_DESCRIPTION)))
        description->selectAll();
    return IDOK;
}

// Reporting a pending online-services error: a message box (unless suppressed), one entry in
// the error log, and the error cleared.

#include "onlineservices/Veltora.h"
#include "onlineservices/VeltoraStrings.h"

#include "platform/files/Paths.h"
#include "platform/shell/Shell.h"
#include "platform/ui/Dialogs.h"

#include <fcntl.h>
#include <unistd.h>

#include <initializer_list>

namespace {

// Fills the "%s" and "%d" marks of a table text in order. The texts come from our own table,
// but the values (the server's texts among them) are never read as formats.
std::string FillText(const std::string& format, std::initializer_list<std::string> values)
{
    std::string out;
    auto value = values.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        const bool mark = format[i] == '%' && i + 1 < format.size() && (format[i + 1] == 's' || format[i + 1] == 'd');
        if (!mark) {
            out += format[i];
            continue;
        }
        if (value != values.end())
            out += *value++;
        ++i;
    }
    return out;
}

// The log's lines end with CR LF.
std::string WithCrLf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// Appends to the file, made owner-only when new; false when it cannot be written.
bool AppendToLog(const std::string& path, const std::string& text)
{
    files::CreateFolders(files::ParentPath(path));
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        return false;
    const bool written = ::write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    ::close(fd);
    return written;
}

UINT CodeTextId(typVTResult kind)
{
    switch (kind) {
    case VT_NOT_IMPLEMENTED: return IDS_VT_LOG_NOT_IMPLEMENTED_CODE;
    case VT_INVALID_PARAMETER: return IDS_VT_LOG_PARAMETER_CODE;
    case VT_CONNECTION_ERROR: return IDS_VT_LOG_CONNECTION_CODE;
    default: return IDS_VT_LOG_SERVER_CODE;
    }
}

UINT DescriptionTextId(typVTResult kind)
{
    switch (kind) {
    case VT_NOT_IMPLEMENTED: return IDS_VT_LOG_NOT_IMPLEMENTED_TEXT;
    case VT_INVALID_PARAMETER: return IDS_VT_LOG_PARAMETER_TEXT;
    case VT_CONNECTION_ERROR: return IDS_VT_LOG_CONNECTION_TEXT;
    default: return IDS_VT_LOG_SERVER_TEXT;
    }
}

} // namespace

std::string CVeltoraBase::ErrorLogPath()
{
    return files::Join(files::Join(shell::GetSpecialFolder(shell::SpecialFolder::State), "lumvex"),
                       "VeltoraErrorLog.txt");
}

std::string CVeltoraBase::ErrorMessage() const
{
    if (GetErrorKind() != VT_SERVER_ERROR)
        return VeltoraString(IDS_VT_CANNOT_CONNECT);
    const std::string detail = GetErrorCode() != 0 ? std::to_string(GetErrorCode()) : GetErrorText();
    return FillText(VeltoraString(IDS_VT_SERVER_FAILED), {detail});
}

std::string CVeltoraBase::ErrorLogLine(const char* operation)
{
    const std::string name = operation ? operation : "";
    const std::string code = std::to_string(GetErrorCode());
    switch (GetErrorKind()) {
    case VT_GENERAL_ERROR: {
        const std::string description =
            GetErrorCode() != 0 ? VeltoraString(static_cast<UINT>(GetErrorCode())) : GetErrorText();
        return FillText(VeltoraString(IDS_VT_LOG_GENERAL), {name, code, description});
    }
    case VT_APPINFO_ERROR: {
        std::string description;
        if (GetAppInfo())
            GetAppInfo()->GetLastErrorDesc(description);
        return FillText(VeltoraString(IDS_VT_LOG_APPINFO), {name, code, description});
    }
    default:
        if (GetErrorCode() != 0)
            return FillText(VeltoraString(CodeTextId(GetErrorKind())), {name, code});
        return FillText(VeltoraString(DescriptionTextId(GetErrorKind())), {name, GetErrorText()});
    }
}

int CVeltoraBase::HandleVeltoraErrorSimple(const char* operation)
{
    if (GetErrorKind() == VT_OK)
        return 1;
    if (!GetSuppressErrorDisplay())
        MessageBox(nullptr, ErrorMessage().c_str(), VeltoraString(IDS_VT_ERROR_CAPTION).c_str(), MB_OK | MB_ICONERROR);
    AppendToLog(ErrorLogPath(), WithCrLf(ErrorLogLine(operation)));
    ClearLastError();
    return 0;
}

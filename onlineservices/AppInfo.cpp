#include "onlineservices/Veltora.h"

#include "core/RegKey.h"

#include <cctype>

namespace {

const char kAppProfileValue[] = "AppProfileID";
const char kUserProfileValue[] = "UserProfileID";

bool IsGuidText(const std::string& text)
{
    static const char kPattern[] = "{xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx}";
    if (text.size() != sizeof kPattern - 1)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool hex = std::isxdigit(static_cast<unsigned char>(text[i])) != 0;
        if (kPattern[i] == 'x' ? !hex : text[i] != kPattern[i])
            return false;
    }
    return true;
}

} // namespace

CAppInfoBase::CAppInfoBase() = default;

CAppInfoBase::CAppInfoBase(const RegKey& productKey)
    : keyPath_(productKey.GetKeyPath() ? productKey.GetKeyPath() : "")
{
}

CAppInfoBase::~CAppInfoBase() = default;

void CAppInfoBase::SetLastError(int code, const char* text)
{
    lastErrorCode_ = code;
    lastErrorDesc_ = text;
}

typAIResult CAppInfoBase::ReadProfileId(const char* valueName, std::string& id)
{
    RegKey key;
    key.OpenReadKey(HKEY_CURRENT_USER, keyPath_.c_str());
    key.OpenFallbackReadKey(HKEY_LOCAL_MACHINE, keyPath_.c_str());
    std::unique_ptr<char[]> value(keyPath_.empty() ? nullptr : key.ReadString(valueName));
    if (!value || !value[0]) {
        SetLastError(ERROR_FILE_NOT_FOUND, "No profile id is stored");
        return 1;
    }
    id = value.get();
    return 0;
}

typAIResult CAppInfoBase::GetAppProfileID(std::string& id)
{
    return ReadProfileId(kAppProfileValue, id);
}

typAIResult CAppInfoBase::GetUserProfileID(std::string& id)
{
    return ReadProfileId(kUserProfileValue, id);
}

typAIResult CAppInfoBase::SetUserProfileID(const char* id)
{
    std::string text = id ? id : "";
    if (!DecodeProfileID(text)) {
        SetLastError(ERROR_INVALID_PARAMETER, "The profile id is not of GUID form");
        return 1;
    }
    RegKey key;
    LONG status = keyPath_.empty() ? ERROR_INVALID_PARAMETER : key.CreateWriteKey(HKEY_CURRENT_USER, keyPath_.c_str());
    if (status == ERROR_SUCCESS)
        status = key.WriteString(kUserProfileValue, text.c_str());
    if (status != ERROR_SUCCESS) {
        SetLastError(static_cast<int>(status), "The profile id could not be stored");
        return 1;
    }
    return 0;
}

int CAppInfoBase::GetLastErrorCode()
{
    return lastErrorCode_;
}

typAIResult CAppInfoBase::GetLastErrorDesc(std::string& text)
{
    text = lastErrorDesc_;
    return 0;
}

int CAppInfoBase::DecodeProfileID(std::string& id)
{
    return IsGuidText(id) ? 1 : 0;
}

// What only the program knows.
typAIResult CAppInfoBase::GetProductID(int&) { return 1; }
typAIResult CAppInfoBase::GetParentProductID(int&) { return 1; }
typAIResult CAppInfoBase::GetCompanyID(int&) { return 1; }
typAIResult CAppInfoBase::GetCompanyName(std::string&) { return 1; }
typAIResult CAppInfoBase::GetProductName(std::string&) { return 1; }
typAIResult CAppInfoBase::GetVersionInfo(std::unique_ptr<FileVersionInfo>&) { return 1; }
typAIResult CAppInfoBase::GetLanguage(std::string&) { return 1; }
typAIResult CAppInfoBase::GetInstallDate(FILETIME&) { return 1; }
typAIResult CAppInfoBase::GetLastUseDate(FILETIME&) { return 1; }
typAIResult CAppInfoBase::ProductQuit(int) { return 1; }
typAIResult CAppInfoBase::GetParentProductName(std::string&) { return 1; }
typAIResult CAppInfoBase::GetProductRegPath(std::string&) { return 1; }
typAIResult CAppInfoBase::GetParentProductRegPath(std::string&) { return 1; }
typAIResult CAppInfoBase::GetPackageFlags(int&) { return 1; }
typAIResult CAppInfoBase::GetProductTag(std::string&, std::string&) { return 1; }

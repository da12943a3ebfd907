// Downloads for the online services, with the caller's progress window, and the newer-library
// offer, which opens the product's page: nothing downloaded is ever run.

#include "onlineservices/Veltora.h"
#include "onlineservices/VeltoraStrings.h"

#include "core/Formatting.h"
#include "core/ProgressDialog.h"
#include "core/RegKey.h"
#include "core/VisualStyles.h"
#include "platform/base/Debug.h"
#include "platform/http/Http.h"
#include "platform/shell/Shell.h"

#include <cstdio>

namespace {

const char kProductPageValue[] = "ProductPage";

// A table text with its "%s" marks filled in order; the values are never read as formats.
std::string Fill(const std::string& format, std::initializer_list<std::string> values)
{
    std::string out;
    auto value = values.begin();
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format.compare(i, 2, "%s") == 0 && value != values.end()) {
            out += *value++;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

std::string ByteSize(std::uint64_t count)
{
    char text[64];
    FormatFileSize(static_cast<LONGLONG>(count), text);
    return text;
}

} // namespace

HRESULT CDownloadURLCallback::OnProgress(std::uint64_t progress, std::uint64_t maximum, ULONG, const char*)
{
    if (!progress_)
        return S_OK;
    if (!progress_->PumpMessages())
        return E_ABORT;
    std::string message;
    if (maximum != 0) {
        message = Fill(VeltoraString(IDS_VT_DOWNLOADED), {ByteSize(progress), ByteSize(maximum)});
    } else {
        message = Fill(VeltoraString(IDS_VT_DOWNLOADED_UNKNOWN), {ByteSize(progress)});
        progress = 0;
    }
    progress_->SetMessage(message.c_str());
    progress_->SetProgress(static_cast<int>(std::min<std::uint64_t>(progress, 0x7FFFFFFF)),
                           static_cast<int>(std::min<std::uint64_t>(maximum, 0x7FFFFFFF)));
    return S_OK;
}

typVTResult CVeltora::DownloadURL(const char* url, const char* path, CDownloadURLCallback* callback)
{
    if (!url || !url[0])
        return VT_OK;
    const std::string target = path ? path : "";
    http::Progress progress = [callback](std::uint64_t done, std::uint64_t total) {
        return !callback || callback->OnProgress(done, total, 0, nullptr) != E_ABORT;
    };
    const http::Outcome outcome = Internet().Download(url, target, progress);
    if (outcome.ok()) {
        OutputDebugString(("Successful download of URL " + std::string(url) + "\n\tFile = " + target + "\n").c_str());
        return VT_OK;
    }
    if (outcome.cancelled())
        return VT_OK;
    char code[16];
    std::snprintf(code, sizeof code, "%X", static_cast<unsigned>(outcome.code));
    std::string text = VeltoraString(IDS_VT_DOWNLOAD_FAILED);
    const std::size_t mark = text.find("%X");
    if (mark != std::string::npos)
        text.replace(mark, 2, code);
    text = Fill(text, {url, target});
    OutputDebugString(text.c_str());
    SetErrorString(VT_CONNECTION_ERROR, text.c_str());
    return VT_CONNECTION_ERROR;
}

typVTResult CVeltora::UpdateVeltora(HWND)
{
    std::string url;
    if (const typVTResult result = GetVeltoraFileURL(url); result != VT_OK)
        return result;
    if (url.empty())
        return VT_OK;
    std::string path, page;
    if (info_ && info_->GetProductRegPath(path) == 0) {
        RegKey key;
        key.OpenReadKey(HKEY_CURRENT_USER, path.c_str());
        key.OpenFallbackReadKey(HKEY_LOCAL_MACHINE, path.c_str());
        CVeltoraBase::ReadRegistryString(key, kProductPageValue, page);
    }
    if (!IsOpenableLinkTarget(page.c_str()) || shell::ShellOpen(page) != ERROR_SUCCESS)
        SetErrorString(VT_GENERAL_ERROR, "The product's page, which describes the newer version, could not be opened");
    return VT_OK;
}

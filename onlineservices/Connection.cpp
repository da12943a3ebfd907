// The connection sequences: the standard connection that ends in a page to show, and the two
// shorter ones for an offer and for the product list. Every server step is reported at once
// by HandleVeltoraErrorSimple, whose answer decides how the sequence goes on.

#include "onlineservices/ConnectDialogs.h"
#include "onlineservices/Veltora.h"
#include "onlineservices/VeltoraStrings.h"

#include "core/ProgressDialog.h"
#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"
#include "platform/sync/NamedSync.h"

#include <unistd.h>

#include <cstring>

namespace {

enum : DWORD {
    kFetchStaticPages = 0x002,
    kFetchBannerAds = 0x004,
    kUploadStats = 0x008,
    kUploadProductInfo = 0x010,
    kNoPageWanted = 0x100,
};

} // namespace

namespace veltora {

// The caller's progress window, when there is one.
class ConnectionSteps {
public:
    ConnectionSteps(IProgress* progress, int end) : progress_(progress)
    {
        if (!progress_)
            return;
        progress_->Begin(VeltoraString(IDS_VT_PROGRESS_TITLE).c_str(), 0, end, 1,
                         VeltoraString(IDS_VT_PROGRESS_MESSAGE).c_str(), true);
        progress_->Show();
    }
    ~ConnectionSteps()
    {
        if (progress_)
            progress_->Hide();
    }
    bool Present() const { return progress_ != nullptr; }
    // False when the user cancelled.
    bool Advance(int steps) { return progress_->Step(steps); }
    // With a window, its answer; without, ok as it was.
    bool AdvanceIfPresent(bool ok, int steps = 1) { return progress_ ? Advance(steps) : ok; }

private:
    IProgress* progress_;
};

} // namespace veltora

using Steps = veltora::ConnectionSteps;

int CVeltora::AskToConnect()
{
    if (GetBypassVeltoraDialog())
        return 1;
    veltora::CConnectDlg dialog(GetHelpCallback());
    if (dialog.DoModal() != IDOK)
        return 0;
    SetBypassVeltoraDialog(dialog.ConnectAutomatically() ? 1 : 0);
    return 1;
}

// Steps 10 of the sequence: what the server asked for besides the page.
bool CVeltoraBase::RunServerRequests(Steps& steps, bool ok, DWORD* flags)
{
    if (ok && (*flags & kUploadProductInfo)) {
        DWORD more = 0;
        const typVTResult result = UploadProductInfoEx(&more);
        ok = HandleVeltoraErrorSimple("UploadProductInfoEx");
        if (result == VT_OK)
            *flags |= more;
    }
    if (ok) {
        ok = steps.AdvanceIfPresent(ok);
        if (ok && (*flags & kUploadStats)) {
            UploadStats();
            ok = HandleVeltoraErrorSimple("UploadStats");
        }
    }
    bool fetched = false;
    if (ok) {
        ok = steps.AdvanceIfPresent(ok);
        if (ok && (*flags & kFetchStaticPages)) {
            CVeltora::GetStaticPages();
            ok = HandleVeltoraErrorSimple("GetStaticPages");
            fetched = true;
        }
    }
    if (!fetched)
        *flags &= ~DWORD(kFetchStaticPages);
    // A failed step before, already reported, does not keep the banner ads from coming.
    ok = steps.AdvanceIfPresent(ok);
    fetched = false;
    if (ok && (*flags & kFetchBannerAds)) {
        GetBannerAds();
        ok = HandleVeltoraErrorSimple("GetBannerAds");
        fetched = true;
    }
    if (!fetched)
        *flags &= ~DWORD(kFetchBannerAds);
    return steps.AdvanceIfPresent(ok);
}

int CVeltoraBase::StandardConnection(IProgress* progress, int status, int source, std::string& url, int* served,
                                     DWORD* actionFlags, int* pageFlag, int force, int noAsk)
{
    *pageFlag = 0;
    bool allowed = true, upload = true, declined = false, again = false;
    if (!GetHasConnected()) {
        if (noAsk || AskToConnect()) {
            *served = 0;
        } else {
            allowed = upload = false;
            status = -1;
            declined = true;
        }
    } else if (*served) {
        upload = false;
        again = status >= 1 && status <= 3;
    }
    if (!again && !force && *served)
        return 1;

    Steps steps(progress, 6);
    bool ok = true;
    *actionFlags = 0;
    if (allowed && upload) {
        UploadProfileEx2(status, actionFlags);
        ok = HandleVeltoraErrorSimple("UploadProfileEx");
    }
    if (ok && steps.Present())
        ok = steps.Advance(1);
    const bool wantPage = ok && !(*actionFlags & kNoPageWanted);
    if (!LookUpPage(steps, status, source, url, pageFlag, wantPage, declined, &ok, &allowed))
        return 0;
    if (ok && steps.Present())
        ok = steps.Advance(1);
    if (allowed && upload) {
        ok = RunServerRequests(steps, ok, actionFlags);
    } else {
        if (!ok)
            return 0;
        ok = steps.AdvanceIfPresent(ok, 4);
    }
    if (ok && wantPage)
        *served = 1;
    return ok ? 1 : 0;
}

// Steps 7 and 8: the online page, else the cached one. False when the sequence ends at once
// (the cache has no page either).
bool CVeltoraBase::LookUpPage(Steps& steps, int status, int source, std::string& url, int* pageFlag, bool wantPage,
                              bool declined, bool* ok, bool* allowed)
{
    if (*ok) {
        bool found = true;
        if (*allowed && wantPage) {
            GetVeltoraURLEx(status, source, url);
            found = *ok = HandleVeltoraErrorSimple("GetVeltoraURLEx") != 0;
            if (found && status != -1)
                *pageFlag = 1;
        }
        if (found) {
            *ok = steps.AdvanceIfPresent(*ok);
            if (*ok && *allowed)
                return true;
        }
    }
    if (!wantPage)
        return true;
    *allowed = false;
    GetVeltoraStaticURL(status, url);
    *ok = HandleVeltoraErrorSimple("GetVeltoraStaticURL") != 0;
    if (!*ok)
        return false;
    if (declined || status != -1)
        *pageFlag = 1;
    return true;
}

int CVeltoraBase::GetOfferURL(IProgress* progress, int productId, int parentProductId, int packageFlags,
                              const char* version, const char* language, const char* productTag, const char* campaignId,
                              std::string& url, DWORD* actionFlags, int noAsk)
{
    if (!GetHasConnected() && !noAsk && !AskToConnect())
        return 0;
    Steps steps(progress, 2);
    UploadProfileEx2(13, actionFlags);
    bool ok = HandleVeltoraErrorSimple("UploadProfileEx2");
    if (ok)
        ok = steps.AdvanceIfPresent(ok);
    if (ok) {
        SendGetOfferURL(productId, parentProductId, packageFlags, version, language, productTag, campaignId, url);
        ok = HandleVeltoraErrorSimple("SendGetOfferURL");
    }
    return ok ? 1 : 0;
}

// The list the server names by its address: fetched into a private scratch file and read.
bool CVeltoraBase::FetchProductList(std::string& text)
{
    std::string path;
    const int fd = files::CreateTempBeside(NamedObjectFolder(), "QOR", &path);
    if (fd >= 0)
        ::close(fd);
    DownloadURL(text.c_str(), path.c_str(), nullptr);
    bool ok = HandleVeltoraErrorSimple("DownloadURL");
    std::string bytes;
    if (fd >= 0 && files::ReadWholeFile(path, &bytes, std::size_t(64) << 20) == ERROR_SUCCESS) {
        text.assign(bytes.c_str());
    } else {
        SetErrorString(VT_GENERAL_ERROR, std::strerror(fd < 0 ? errno : EIO));
        ok = HandleVeltoraErrorSimple("CVeltoraBase::GetProductList");
    }
    if (fd >= 0)
        files::DeleteFile(path);
    return ok;
}

int CVeltoraBase::GetProductList(IProgress* progress, std::string& text, DWORD* actionFlags, int noAsk)
{
    if (!GetHasConnected() && !noAsk && !AskToConnect())
        return 0;
    Steps steps(progress, 3);
    UploadProfileEx2(13, actionFlags);
    bool ok = HandleVeltoraErrorSimple("UploadProfileEx2");
    if (ok)
        ok = steps.AdvanceIfPresent(ok);
    if (ok) {
        SendGetProductList(text);
        ok = HandleVeltoraErrorSimple("SendGetProductListXML");
    }
    if (ok)
        ok = steps.AdvanceIfPresent(ok);
    if (ok && text.find_first_of("<>") == std::string::npos)
        ok = FetchProductList(text);
    if (ok)
        ok = steps.AdvanceIfPresent(ok);
    return ok ? 1 : 0;
}

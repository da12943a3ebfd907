#include "sharing/Registration.h"

#include "sharing/PhotoServer.h"
#include "sharing/ShareAddress.h"
#include "sharing/SharingResources.h"

#include <chrono>

namespace {

constexpr std::chrono::milliseconds kDomainListLife{180000};
constexpr const char* kSearchText = "Lumvex Share";

struct DomainCache {
    std::string answer;
    std::chrono::steady_clock::time_point filled{};
    bool trusted = false;
};

DomainCache& Cache()
{
    static DomainCache cache;
    return cache;
}

int ShowMessage(UINT id, QWidget* parent)
{
    return ResourceMessageBox(SharingInstance(), id, MB_OK | MB_ICONEXCLAMATION,
                              parent ? WindowHandle(parent) : nullptr);
}

} // namespace

bool FetchDomainList(std::vector<std::string>& domains, QWidget* parent)
{
    PhotoServerSettings settings;
    LoadSettingsForEditing(settings);
    const std::string url = RegistrationUrl(settings.dns.server, "/getdomainlist.php");
    if (url.empty()) {
        ShowMessage(IDS_SHARE_NO_DOMAINS, parent);
        return false;
    }
    DomainCache& cache = Cache();
    const auto now = std::chrono::steady_clock::now();
    if (!(cache.trusted && now - cache.filled <= kDomainListLife && !cache.answer.empty())) {
        CPhotoServerPostDlg request(parent);
        request.url = url;
        request.DoModal();
        cache.answer = request.answer;
        cache.trusted = false;
    }
    if (!ReadDomainList(cache.answer, domains)) {
        ShowMessage(IDS_SHARE_NO_DOMAINS, parent);
        return false;
    }
    if (domains.empty())
        return false;
    cache.filled = now;
    cache.trusted = true;
    return true;
}

void ForgetDomainList()
{
    Cache() = DomainCache{};
}

CPhotoServerTestServer::CPhotoServerTestServer(const PhotoServerSettings& settings, int)
    : CPhotoServerPostDlg(nullptr), settings_(settings)
{
}

BOOL CPhotoServerTestServer::OnInitDialog()
{
    formBody = EncodeForm({{"kURL", BuildServerBaseUrl()}, {"kSearchStr", kSearchText}});
    url = RegistrationUrl(settings_.dns.server, "/testserver.php");
    return CPhotoServerPostDlg::OnInitDialog();
}

void CPhotoServerTestServer::OnOK()
{
    // An answer that cannot be read says nothing about the site: it counts as not reached.
    RegistrationReply reply;
    const bool read = ParseRegistrationReply(answer, reply);
    EndDialog(read && reply.status == 0 ? IDOK : IDCANCEL);
}

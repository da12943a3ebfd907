#include "sharing/ShareAddress.h"

#include "platform/shell/Shell.h"
#include "sharing/PhotoServer.h"
#include "sharing/ShareModel.h"
#include "sharing/SharingResources.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>

namespace {

struct AddressRange {
    std::uint32_t from, to;
};
constexpr AddressRange kPrivateRanges[] = {
    {0x0A000000u, 0x0AFFFFFFu}, // 10.0.0.0 - 10.255.255.255
    {0xAC100000u, 0xAC1FFFFFu}, // 172.16.0.0 - 172.31.255.255
    {0xC0A80000u, 0xC0A8FFFFu}, // 192.168.0.0 - 192.168.255.255
};

bool IsPrivate(std::uint32_t address)
{
    return std::any_of(std::begin(kPrivateRanges), std::end(kPrivateRanges),
                       [address](const AddressRange& r) { return address >= r.from && address <= r.to; });
}

std::vector<std::uint32_t> InterfaceAddresses()
{
    std::vector<std::uint32_t> addresses;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return addresses;
    for (const ifaddrs* a = list; a; a = a->ifa_next) {
        if (!a->ifa_addr || a->ifa_addr->sa_family != AF_INET || !(a->ifa_flags & IFF_UP) ||
            (a->ifa_flags & IFF_LOOPBACK))
            continue;
        addresses.push_back(ntohl(reinterpret_cast<const sockaddr_in*>(a->ifa_addr)->sin_addr.s_addr));
    }
    freeifaddrs(list);
    return addresses;
}

LocalAddressLister& Lister()
{
    static LocalAddressLister lister;
    return lister;
}

std::string DottedDecimal(std::uint32_t a)
{
    return std::to_string(a >> 24) + '.' + std::to_string((a >> 16) & 255) + '.' + std::to_string((a >> 8) & 255) +
           '.' + std::to_string(a & 255);
}

std::string ShareHost(const PhotoServerSettings& settings)
{
    std::string host;
    if (GetRegisteredHostName(settings.dns, host))
        return host;
    if (!settings.network.ipAddress.empty())
        return settings.network.ipAddress;
    const std::vector<std::string> locals = GetLocalIpAddresses();
    if (!locals.empty() && !locals.front().empty())
        return locals.front();
    return "localhost";
}

std::string HostAndPort(const PhotoServerSettings& settings)
{
    const std::string host = ShareHost(settings);
    return settings.network.port == 80 ? host : host + ':' + std::to_string(settings.network.port);
}

// RFC 6068: everything but the unreserved characters is percent-encoded.
std::string EncodeMailtoValue(const std::string& text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 15];
        }
    }
    return out;
}

} // namespace

void SetLocalAddressLister(LocalAddressLister lister)
{
    Lister() = std::move(lister);
}

std::vector<std::string> GetLocalIpAddresses()
{
    std::vector<std::uint32_t> addresses = Lister() ? Lister()() : InterfaceAddresses();
    addresses.erase(
        std::remove_if(addresses.begin(), addresses.end(), [](std::uint32_t a) { return a == 0 || a == 0xFFFFFFFFu; }),
        addresses.end());
    const auto firstPublic =
        std::find_if(addresses.begin(), addresses.end(), [](std::uint32_t a) { return !IsPrivate(a); });
    if (firstPublic != addresses.end())
        std::iter_swap(addresses.begin(), firstPublic);
    std::vector<std::string> texts;
    for (std::uint32_t a : addresses)
        texts.push_back(DottedDecimal(a));
    return texts;
}

bool GetRegisteredHostName(const PhotoServerDnsRecord& dns, std::string& name)
{
    if (!dns.name.empty() && !dns.domain.empty()) {
        name = dns.name + '.' + dns.domain;
        return true;
    }
    if (!dns.userDns.empty()) {
        name = dns.userDns;
        return true;
    }
    return false;
}

void BuildShareUrl(std::string& url, const PhotoServerSettings& settings, std::int64_t shareId, std::int64_t itemId,
                   bool escaped)
{
    const char* separator = escaped ? "%26" : "&";
    url = "http://" + HostAndPort(settings) + "/index.html?op=index" + separator +
          "shareid=" + std::to_string(shareId) + separator + "folderid=" + std::to_string(itemId);
}

std::string BuildServerBaseUrl()
{
    PhotoServerSettings settings;
    LoadSettingsForEditing(settings);
    return "http://" + HostAndPort(settings) + '/';
}

std::string GetShareUrl(DataManager::CDataManagerContext* context, std::int64_t shareId)
{
    PhotoServerSettings settings;
    LoadSettingsForEditing(settings);
    std::int64_t itemId = 0;
    if (shareId != 0) {
        ShareModel model(context);
        if (!model.GetSharedCategoryID(shareId, &itemId))
            model.GetSharedFolderID(shareId, &itemId);
    }
    std::string url;
    BuildShareUrl(url, settings, shareId, itemId, false);
    return url;
}

void BuildShareMailBody(const std::string& address, std::string& body, bool withTexts)
{
    if (!withTexts) {
        body = address;
        return;
    }
    body = std::string(SharingString(IDS_SHARE_MAIL_INVITATION)) + ' ' + address + "\r\n\r\n" +
           SharingString(IDS_SHARE_MAIL_CLOSING);
}

bool SendShareMailByMapi(const std::string& subject, const std::string& body)
{
    return shell::RunProcessForOutput({"xdg-email", "--subject", subject, "--body", body});
}

void SendShareMailByShell(const std::string& subject, const std::string& body)
{
    shell::ShellOpen("mailto:?subject=" + EncodeMailtoValue(subject) + "&body=" + EncodeMailtoValue(body));
}

std::string ShareMailSubject(const PhotoServerSettings& settings)
{
    if (settings.dns.name.empty())
        return SharingString(IDS_SHARE_MAIL_SUBJECT_ANONYMOUS);
    // The name goes in as text: a "%" in it is no format.
    std::string subject = SharingString(IDS_SHARE_MAIL_SUBJECT);
    const std::size_t at = subject.find("%s");
    if (at != std::string::npos)
        subject.replace(at, 2, settings.dns.name);
    return subject;
}

void MailShare(std::int64_t shareId, std::int64_t itemId, const PhotoServerSettings& settings)
{
    const std::string subject = ShareMailSubject(settings);
    std::string address, body;
    BuildShareUrl(address, settings, shareId, itemId, false);
    BuildShareMailBody(address, body, true);
    if (SendShareMailByMapi(subject, body))
        return;
    // The link's body is escaped once, as a whole, where the link is made: the plain address
    // goes in, or its "&" would arrive as "%26" and the address would name no share.
    SendShareMailByShell(subject, address);
}

void MailNewShare(DataManager::CDataManagerContext* context, std::int64_t shareId)
{
    (void)context;
    PhotoServerSettings settings;
    LoadSettingsForEditing(settings);
    MailShare(shareId, 0, settings);
}

#pragma once
// The addresses of shared pages and how they are opened and mailed.
//
// A share's page is "index.html?op=index&shareid=<share>&folderid=<item>" on the server's host
// and port (no port for 80); the escaped form writes both "&" as "%26" for the body of a mailto
// link. The host is the registered name of the account, else the server's chosen address, else
// the first public local address (the first local one when none is public), else "localhost".
//
// Mail goes to the desktop's mail program through xdg-email; without one, a mailto link opens.
//
// Threads: the user-interface thread.

#include "sharing/PhotoServerSettings.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace DataManager {
class CDataManagerContext;
} // namespace DataManager

// The IPv4 addresses of the machine's interfaces that are up, in interface order, in host byte
// order, loopback left out. Tests replace the source; null restores the interfaces.
using LocalAddressLister = std::function<std::vector<std::uint32_t>()>;
void SetLocalAddressLister(LocalAddressLister lister);
// The local addresses as dotted-decimal texts, the first public one moved to the front (it
// changes places with the first); the order stays when all are private. May be empty.
std::vector<std::string> GetLocalIpAddresses();

// "Name.Domain" when both are set, else User-DNS; false when neither.
bool GetRegisteredHostName(const PhotoServerDnsRecord& dns, std::string& name);
void BuildShareUrl(std::string& url, const PhotoServerSettings& settings, std::int64_t shareId, std::int64_t itemId,
                   bool escaped);
// The site's address ("http://host/" or "http://host:port/") from the stored settings.
std::string BuildServerBaseUrl();
// The page of a share, with its category's or folder's id; share 0 is the home page.
std::string GetShareUrl(DataManager::CDataManagerContext* context, std::int64_t shareId);

// With texts: the invitation, the address and the closing paragraph; without: the address.
void BuildShareMailBody(const std::string& address, std::string& body, bool withTexts);
// Hands the message to the desktop's mail program (xdg-email); true when it took it, whatever
// the user then does with it there.
bool SendShareMailByMapi(const std::string& subject, const std::string& body);
// Opens a mailto link with the subject and the body percent-encoded.
void SendShareMailByShell(const std::string& subject, const std::string& body);
// The mail program with the whole invitation, else the mailto link with the escaped address.
void MailShare(std::int64_t shareId, std::int64_t itemId, const PhotoServerSettings& settings);
void MailNewShare(DataManager::CDataManagerContext* context, std::int64_t shareId);
// The subject of a share's mail: with the account's name when there is one.
std::string ShareMailSubject(const PhotoServerSettings& settings);

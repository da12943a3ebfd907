// One SOAP exchange with the online-services server, and the server's addresses.

#include "onlineservices/SoapEnvelope.h"
#include "onlineservices/Veltora.h"
#include "onlineservices/VeltoraStrings.h"

#include "core/RegKey.h"
#include "platform/http/Http.h"

#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

namespace {

const char kMethodNamespace[] = "http://veltora.qorsystems.invalid/message/";
const char kActionPrefix[] = "http://veltora.qorsystems.invalid/action/Veltora.";
const char kContentType[] = "text/xml; charset=utf-8";
const char kAllowHttpValue[] = "VeltoraAllowHTTP";

struct ServerAddress {
    bool secure = false;
    std::string host;
    int port = 80;
    std::string path = "/";
    std::string Url() const
    {
        return std::string(secure ? "https://" : "http://") + host + ":" + std::to_string(port) + path;
    }
};

// The address as the server's settings write it: "https:" in any case selects a secure
// exchange on port 443, anything else a plain one on port 80; a ":<digits>" at the end of the
// host names another port.
ServerAddress SplitServerUrl(const std::string& url)
{
    ServerAddress address;
    address.secure = url.size() > 6 && strncasecmp(url.c_str(), "https:", 6) == 0;
    address.port = address.secure ? 443 : 80;
    const std::size_t scheme = url.find("://");
    const std::string rest = scheme == std::string::npos ? url : url.substr(scheme + 3);
    const std::size_t slash = rest.find('/');
    address.host = rest.substr(0, slash);
    if (slash != std::string::npos)
        address.path = rest.substr(slash);
    const std::size_t colon = address.host.rfind(':');
    if (colon != std::string::npos && colon + 1 < address.host.size() &&
        address.host.find_first_not_of("0123456789", colon + 1) == std::string::npos) {
        address.port = std::atoi(address.host.c_str() + colon + 1);
        address.host.erase(colon);
    }
    return address;
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to)
{
    for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

const char* ServerName(IAppInfo* info, const char* given, const char* valueName, UINT builtIn, std::string& kept)
{
    kept.clear();
    if (given && given[0]) {
        kept = given;
        return kept.c_str();
    }
    std::string path;
    if (info && info->GetProductRegPath(path) == 0) {
        RegKey key;
        key.OpenReadKey(HKEY_CURRENT_USER, path.c_str());
        key.OpenFallbackReadKey(HKEY_LOCAL_MACHINE, path.c_str());
        CVeltoraBase::ReadRegistryString(key, valueName, kept);
    }
    if (kept.empty())
        kept = VeltoraString(builtIn);
    return kept.c_str();
}

} // namespace

std::string& CVeltora::EncodeString(std::string& text)
{
    ReplaceAll(text, "&", "&amp;");
    ReplaceAll(text, "<", "&lt;");
    ReplaceAll(text, ">", "&gt;");
    ReplaceAll(text, "\"", "&quot;");
    ReplaceAll(text, "'", "&apos;");
    return text;
}

std::string& CVeltora::DecodeString(std::string& text)
{
    ReplaceAll(text, "&quot;", "\"");
    ReplaceAll(text, "&apos;", "'");
    return text;
}

int CVeltora::GetSystemVersion(std::string& version)
{
    version.clear();
    utsname name{};
    if (::uname(&name) != 0)
        return 0;
    int major = 0, minor = 0, patch = 0;
    std::sscanf(name.release, "%d.%d.%d", &major, &minor, &patch);
    char text[512];
    std::snprintf(text, sizeof text, "%s,%d,%d,%d,%d,%s", "LINUX", 0, major, minor, patch, name.release);
    version = text;
    return 1;
}

const char* CVeltoraBase::GetHTTPSSoapServerName(IAppInfo* info, const char* server)
{
    static std::string kept;
    return ServerName(info, server, "VeltoraServerName", IDS_VT_HTTPS_SERVER, kept);
}

const char* CVeltoraBase::GetHTTPSoapServerName(IAppInfo* info, const char* server)
{
    static std::string kept;
    return ServerName(info, server, "VeltoraServerNameHTTP", IDS_VT_HTTP_SERVER, kept);
}

http::Client& CVeltora::Internet()
{
    if (!internet_)
        internet_ = std::make_unique<http::Client>();
    return *internet_;
}

typVTResult CVeltora::DoTransportCore(const char* method, const char* server, const VeltoraParameters& parameters,
                                      VeltoraResults& results)
{
    hasConnected_ = 0;
    veltora::SoapParameters escaped;
    for (const auto& [name, value] : parameters) {
        std::string text = value;
        escaped.emplace_back(name, EncodeString(text));
    }
    const std::string action = kActionPrefix + std::string(method);
    http::PostRequest request;
    request.url = SplitServerUrl(server ? server : "").Url();
    request.contentType = kContentType;
    request.headers = {"SOAPAction: " + action};
    request.userAgent = "QORVeltora";
    request.body = veltora::WriteSoapEnvelope(method, kMethodNamespace, escaped);
    http::Answer answer;
    const http::Outcome outcome = Internet().Post(request, &answer);
    VeltoraResults values;
    const int error = outcome.ok() ? veltora::ReadSoapAnswer(answer.body, &values) : outcome.code;
    if (error != 0) {
        SetError(VT_CONNECTION_ERROR, error);
        return VT_CONNECTION_ERROR;
    }
    results.clear();
    if (values[0].find('.') != std::string::npos) {
        results.push_back(values[0]);
        hasConnected_ = 1;
        return VT_OK;
    }
    const int code = std::atoi(values[0].c_str());
    if (code != 0) {
        SetError(VT_SERVER_ERROR, code);
        return VT_SERVER_ERROR;
    }
    for (std::size_t i = 1; i < values.size(); ++i)
        results.push_back(DecodeString(values[i]));
    hasConnected_ = 1;
    return VT_OK;
}

bool CVeltora::AllowsPlainHttp()
{
    std::string path;
    if (!info_ || info_->GetProductRegPath(path) != 0)
        return false;
    RegKey key;
    key.OpenReadKey(HKEY_CURRENT_USER, path.c_str());
    key.OpenFallbackReadKey(HKEY_LOCAL_MACHINE, path.c_str());
    return key.ReadDword(kAllowHttpValue, 0) != 0;
}

typVTResult CVeltora::DoTransport(const char* method, const VeltoraParameters& parameters, VeltoraResults& results)
{
    const typVTResult result = DoTransportCore(method, httpsServer_.c_str(), parameters, results);
    // The plain server would see the authentication and the profile unprotected: it is tried
    // only where the product's settings ask for it.
    if (result != VT_CONNECTION_ERROR || !AllowsPlainHttp())
        return result;
    ClearLastError();
    return DoTransportCore(method, httpServer_.c_str(), parameters, results);
}

#pragma once
// A loopback stand-in for the registration service, over HTTPS with the test CA: it answers the
// six paths in the service's three-line form, counts the requests and decodes the forms.

#include "platform/http/Http.h"
#include "platform/http/testing/TestServers.h"
#include "sharing/PhotoServerSettings.h"

#include <map>
#include <string>

namespace sharingtest {

// The form's fields, decoded as application/x-www-form-urlencoded.
inline std::map<std::string, std::string> DecodeForm(const std::string& body)
{
    std::map<std::string, std::string> fields;
    std::size_t at = 0;
    while (at < body.size()) {
        std::size_t end = body.find('&', at);
        if (end == std::string::npos)
            end = body.size();
        const std::string pair = body.substr(at, end - at);
        const std::size_t eq = pair.find('=');
        std::string value;
        const std::string raw = eq == std::string::npos ? std::string() : pair.substr(eq + 1);
        for (std::size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] == '+')
                value += ' ';
            else if (raw[i] == '%' && i + 2 < raw.size()) {
                value += static_cast<char>(std::stoi(raw.substr(i + 1, 2), nullptr, 16));
                i += 2;
            } else {
                value += raw[i];
            }
        }
        fields[pair.substr(0, eq)] = value;
        at = end + 1;
    }
    return fields;
}

class RegistrationMock {
public:
    RegistrationMock()
    {
        http::SetTestCertificateAuthority(httptest::TestCertificates().caFile);
        server_.SetAnswer([this](const httptest::Request& request) {
            httptest::Reply reply;
            reply.contentType = "text/plain";
            const auto found = answers_.find(request.path);
            reply.body = found != answers_.end() ? found->second : "status=99\nnumber=0\nmessage=unknown path\n";
            return reply;
        });
    }
    ~RegistrationMock() { http::SetTestCertificateAuthority({}); }

    // The host to put in the DNS Server field.
    std::string Host() const { return "127.0.0.1:" + std::to_string(server_.Port()); }
    void Answer(const std::string& path, const std::string& body) { answers_[path] = body; }
    std::size_t RequestCount() const { return server_.RequestCount(); }
    httptest::Request Last() const { return server_.Requests().back(); }

private:
    httptest::TestServer server_{httptest::TestServer::kHttps};
    std::map<std::string, std::string> answers_ = {
        {"/registernew.php", "status=0\nnumber=0\nmessage=registered\n"},
        {"/updatedns.php", "status=0\nnumber=0\nmessage=updated\n"},
        {"/sendpass.php", "status=0\nnumber=0\nmessage=sent\n"},
        {"/modifysite.php", "status=0\nnumber=0\nmessage=changed\n"},
        {"/testserver.php", "status=0\nnumber=0\nmessage=reached\n"},
        {"/getdomainlist.php", "START DNS;lumvex.net;photos.org;END DNS"},
    };
};

} // namespace sharingtest

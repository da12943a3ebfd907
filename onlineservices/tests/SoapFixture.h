#pragma once
// The online-services object against a loopback server: an HTTPS side with a certificate of
// the test CA (installed into platform/http for the case), a plain HTTP side, a product
// information that answers every getter, and the SOAP answers a case sets.

#include "onlineservices/Veltora.h"
#include "onlineservices/tests/VeltoraFixture.h"

#include "platform/http/Http.h"
#include "platform/http/testing/TestServers.h"

#include <QXmlStreamReader>

#include <cstdlib>
#include <functional>
#include <set>

namespace veltoratest {

constexpr char kProductRegPath[] = "Software\\Qor Systems\\Lumvex\\70";

class FullAppInfo : public TestAppInfo {
public:
    FullAppInfo() { language = "CHT"; }
    typAIResult GetAppProfileID(std::string& id) override { return Give("appProfile", id, appProfile); }
    typAIResult GetUserProfileID(std::string& id) override { return Give("userProfile", id, userProfile); }
    typAIResult SetUserProfileID(const char* id) override
    {
        storedUserProfile = id;
        return failing.count("setUserProfile") ? 1 : 0;
    }
    typAIResult GetProductID(int& id) override { return Give("productId", id, 31); }
    typAIResult GetParentProductID(int& id) override { return Give("parentProductId", id, 30); }
    typAIResult GetCompanyID(int& id) override { return Give("companyId", id, 7); }
    typAIResult GetProductName(std::string& name) override { return Give("productName", name, std::string("Lumvex")); }
    typAIResult GetVersionInfo(std::unique_ptr<FileVersionInfo>& info) override
    {
        if (failing.count("version"))
            return 1;
        info = std::make_unique<FileVersionInfo>(modules::ModuleHandle(nullptr));
        return 0;
    }
    typAIResult GetInstallDate(FILETIME& date) override
    {
        // 2006-05-04 03:02:01 UTC
        const std::uint64_t value = 127911853210000000ULL;
        date.dwLowDateTime = static_cast<DWORD>(value);
        date.dwHighDateTime = static_cast<DWORD>(value >> 32);
        return failing.count("installDate") ? 1 : 0;
    }
    typAIResult GetProductRegPath(std::string& path) override
    {
        return Give("regPath", path, std::string(kProductRegPath));
    }
    typAIResult GetParentProductRegPath(std::string& path) override
    {
        return Give("parentRegPath", path, std::string(kProductRegPath));
    }
    typAIResult GetPackageFlags(int& flags) override { return Give("packageFlags", flags, 0x41); }
    typAIResult GetProductTag(std::string& tag, std::string& campaign) override
    {
        if (failing.count("productTag"))
            return 1;
        tag = "TAG";
        campaign = "CAMPAIGN";
        return 0;
    }
    int GetLastErrorCode() override { return 77; }

    std::set<std::string> failing;
    std::string appProfile = "{11111111-2222-3333-4444-555555555555}";
    std::string userProfile = "{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}";
    std::string storedUserProfile;

private:
    template <class T> typAIResult Give(const char* name, T& out, const T& value)
    {
        if (failing.count(name))
            return 1;
        out = value;
        return 0;
    }
};

// One request as the server read it: the method and its parameters in wire order.
struct SoapCall {
    std::string method;
    std::vector<std::pair<std::string, std::string>> parameters;
    std::string Value(const std::string& name) const
    {
        for (const auto& [key, value] : parameters)
            if (key == name)
                return value;
        return "<absent>";
    }
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const auto& parameter : parameters)
            names.push_back(parameter.first);
        return names;
    }
};

inline SoapCall ReadCall(const std::string& envelope)
{
    SoapCall call;
    QXmlStreamReader reader(QByteArray::fromStdString(envelope));
    int depth = 0;
    while (!reader.atEnd()) {
        const auto token = reader.readNext();
        if (token == QXmlStreamReader::StartElement) {
            ++depth;
            if (depth == 3)
                call.method = reader.name().toString().toStdString();
            if (depth == 4) {
                const std::string name = reader.name().toString().toStdString();
                call.parameters.emplace_back(name, reader.readElementText().toStdString());
                --depth;
            }
        } else if (token == QXmlStreamReader::EndElement) {
            --depth;
        }
    }
    return call;
}

// An answer envelope: the return value, then the values, each written as given (XML text).
inline std::string AnswerEnvelope(const std::string& returnValue, const std::vector<std::string>& values = {})
{
    std::string text = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                       "xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
                       "<m:Response xmlns:m=\"http://veltora.qorsystems.invalid/message/\"><return>" +
                       returnValue + "</return>";
    for (std::size_t i = 0; i < values.size(); ++i)
        text += "<v" + std::to_string(i + 1) + ">" + values[i] + "</v" + std::to_string(i + 1) + ">";
    return text + "</m:Response></soap:Body></soap:Envelope>";
}

class SoapFixture : public VeltoraFixture {
protected:
    void SetUp() override
    {
        VeltoraFixture::SetUp();
        setenv("no_proxy", "127.0.0.1,localhost", 1);
        http::SetTestCertificateAuthority(httptest::TestCertificates().caFile);
    }
    void TearDown() override
    {
        http::SetTestCertificateAuthority({});
        VeltoraFixture::TearDown();
    }

    // Every request to the server is answered by the function of the method's name.
    void Serve(httptest::TestServer& server, std::function<std::string(const SoapCall&)> answer)
    {
        server.SetAnswer([answer](const httptest::Request& request) {
            httptest::Reply reply;
            reply.body = answer(ReadCall(request.body));
            return reply;
        });
    }
    void ServeAlways(httptest::TestServer& server, const std::string& envelope)
    {
        Serve(server, [envelope](const SoapCall&) { return envelope; });
    }
    std::vector<SoapCall> Calls(const httptest::TestServer& server) const
    {
        std::vector<SoapCall> calls;
        for (const httptest::Request& request : server.Requests())
            calls.push_back(ReadCall(request.body));
        return calls;
    }
    void AllowPlainHttp(bool allow)
    {
        RegKey key;
        key.CreateWriteKey(HKEY_CURRENT_USER, kProductRegPath);
        key.WriteDword("VeltoraAllowHTTP", allow ? 1 : 0);
    }
    std::unique_ptr<CVeltoraBase> MakeVeltora(const std::string& httpsUrl, const std::string& httpUrl)
    {
        return std::make_unique<CVeltoraBase>(&full, httpsUrl.c_str(), httpUrl.c_str(), dataFolder.c_str());
    }

    FullAppInfo full;
    httptest::TestServer secure{httptest::TestServer::kHttps};
    httptest::TestServer plain{httptest::TestServer::kHttp};
};

} // namespace veltoratest

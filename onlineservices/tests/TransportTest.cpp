// The SOAP exchanges against a loopback server: addresses, escaping, the answer's values, the
// server's codes, the verified HTTPS side and the plain side only where the setting allows it.

#include "onlineservices/SoapEnvelope.h"
#include "onlineservices/tests/SoapFixture.h"

#include "testsupport/Xmllint.h"

#include <gtest/gtest.h>

namespace {

using httptest::TestServer;
using veltoratest::AnswerEnvelope;
using veltoratest::SoapFixture;

TEST_F(SoapFixture, TheSchemeInAnyCaseWithItsColonSelectsTheSecureServerAndAPortFollowsTheHost)
{
    ServeAlways(secure, AnswerEnvelope("1.0"));
    ServeAlways(plain, AnswerEnvelope("1.0"));
    const std::string securePort = std::to_string(secure.Port());
    const std::string plainPort = std::to_string(plain.Port());
    struct Case {
        std::string url;
        bool reachesSecure;
    } cases[] = {
        {"https://127.0.0.1:" + securePort + "/veltoraserver.wsdl", true},
        {"HTTPS://127.0.0.1:" + securePort + "/veltoraserver.wsdl", true},
        {"httpsx://127.0.0.1:" + plainPort + "/veltoraserver.wsdl", false},
        {"http://127.0.0.1:" + plainPort + "/veltoraserver.wsdl", false},
    };
    auto veltora = MakeVeltora("unused", "unused");
    for (const auto& item : cases) {
        SCOPED_TRACE(item.url);
        const std::size_t secureBefore = secure.RequestCount(), plainBefore = plain.RequestCount();
        VeltoraResults results;
        EXPECT_EQ(veltora->DoTransportCore("GetVersion", item.url.c_str(), {}, results), VT_OK);
        EXPECT_EQ(secure.RequestCount() - secureBefore, item.reachesSecure ? 1u : 0u);
        EXPECT_EQ(plain.RequestCount() - plainBefore, item.reachesSecure ? 0u : 1u);
    }
    const httptest::Request request = secure.Requests().back();
    EXPECT_EQ(request.path, "/veltoraserver.wsdl");
    EXPECT_EQ(request.Header("SOAPAction"), "http://veltora.qorsystems.invalid/action/Veltora.GetVersion");
    EXPECT_EQ(request.Header("Content-Type"), "text/xml; charset=utf-8");
}

TEST_F(SoapFixture, ValuesAreEscapedGoingOutAndQuotesDecodedComingBack)
{
    ServeAlways(secure, AnswerEnvelope("0", {"say &amp;quot;hi&amp;quot; &amp;amp; &amp;apos;bye&amp;apos;"}));
    auto veltora = MakeVeltora(secure.Url("/veltoraserver.wsdl"), plain.Url("/"));
    std::string out;
    ASSERT_EQ(veltora->XMLQuery("a<b&c'd'>\"", out), VT_OK);
    EXPECT_EQ(out, "say \"hi\" &amp; 'bye'");
    const std::string body = secure.Requests().at(0).body;
    EXPECT_NE(body.find("<bsXMLIn>a&lt;b&amp;c&apos;d&apos;&gt;&quot;</bsXMLIn>"), std::string::npos) << body;
    EXPECT_TRUE(xmltest::XmllintAccepts(body));
    const auto call = Calls(secure).at(0);
    EXPECT_EQ(call.method, "XMLQuery");
    EXPECT_EQ(call.Names(), (std::vector<std::string>{"bsAuthentication", "bsXMLIn"}));
    EXPECT_EQ(call.Value("bsAuthentication"), veltora->GetAuthentication());
}

TEST_F(SoapFixture, TheReturnValueDecidesTheResults)
{
    struct Case {
        const char* name;
        std::string envelope;
        typVTResult result;
        int code;
        VeltoraResults results;
    } cases[] = {
        {"a version text alone", AnswerEnvelope("5.0.1", {"x", "y"}), VT_OK, 0, {"5.0.1"}},
        {"0 and values", AnswerEnvelope("0", {"one", "two"}), VT_OK, 0, {"one", "two"}},
        {"0 without values", AnswerEnvelope("0"), VT_OK, 0, {}},
        {"a server code", AnswerEnvelope("17", {"x"}), VT_SERVER_ERROR, 17, {}},
        {"a fault",
         "<soap:Envelope xmlns:soap=\"http://schemas.xmlsoap.org/soap/envelope/\"><soap:Body>"
         "<soap:Fault><faultcode>soap:Server</faultcode></soap:Fault></soap:Body></soap:Envelope>",
         VT_CONNECTION_ERROR,
         veltora::kSoapFault,
         {}},
        {"not SOAP", "<html><body>busy</body></html>", VT_CONNECTION_ERROR, veltora::kSoapNoResponse, {}},
        {"cut short",
         AnswerEnvelope("0", {"one", "two"}).substr(0, 200),
         VT_CONNECTION_ERROR,
         veltora::kSoapNotXml,
         {}},
        {"a document type",
         "<!DOCTYPE x [<!ENTITY a \"b\">]>" + AnswerEnvelope("0", {"&a;"}),
         VT_CONNECTION_ERROR,
         veltora::kSoapNotXml,
         {}},
    };
    AllowPlainHttp(true);
    ServeAlways(plain, AnswerEnvelope("0", {"from the plain side"}));
    auto veltora = MakeVeltora(secure.Url("/veltoraserver.wsdl"), plain.Url("/"));
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        ServeAlways(secure, item.envelope);
        VeltoraResults results{"stale"};
        const typVTResult result =
            veltora->DoTransportCore("GetVersion", veltora->GetHTTPSServer().c_str(), {}, results);
        EXPECT_EQ(result, item.result);
        EXPECT_EQ(veltora->GetErrorKind(), item.result);
        EXPECT_EQ(veltora->GetErrorCode(), item.code);
        EXPECT_EQ(veltora->GetHasConnected(), item.result == VT_OK ? 1 : 0);
        if (item.result == VT_OK) {
            EXPECT_EQ(results, item.results);
        }
        veltora->ClearLastError();
    }
    // A server's code is final: the plain side is not asked.
    ServeAlways(secure, AnswerEnvelope("17"));
    VeltoraResults results;
    EXPECT_EQ(veltora->DoTransport("GetVersion", {}, results), VT_SERVER_ERROR);
    EXPECT_EQ(plain.RequestCount(), 0u);
}

TEST_F(SoapFixture, AnOperationThatReadsMoreValuesThanCameFailsWithAText)
{
    ServeAlways(secure, AnswerEnvelope("0", {"only one"}));
    auto veltora = MakeVeltora(secure.Url("/veltoraserver.wsdl"), plain.Url("/"));
    int first = 5, second = 5;
    EXPECT_EQ(veltora->UploadProfile(&first, &second), VT_CONNECTION_ERROR);
    EXPECT_EQ(veltora->GetErrorCode(), 0);
    EXPECT_NE(veltora->GetErrorText().find("too few values"), std::string::npos);
    EXPECT_EQ(first, 5);
    ServeAlways(secure, AnswerEnvelope("0"));
    std::string url = "kept";
    EXPECT_EQ(veltora->GetVeltoraURLEx(0, 1, url), VT_CONNECTION_ERROR);
    EXPECT_EQ(url, "kept");
}

TEST_F(SoapFixture, ACertificateOfAnotherCaOrHostFailsAndThePlainSideIsTriedOnlyWhenAllowed)
{
    const httptest::Certificates& c = httptest::TestCertificates();
    ServeAlways(plain, AnswerEnvelope("0", {"plain"}));
    struct Case {
        const char* name;
        std::string cert, key;
    } cases[] = {{"another CA", c.otherCaCert, c.otherCaKey}, {"another host", c.otherHostCert, c.otherHostKey}};
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        TestServer stranger(TestServer::kHttps, item.cert, item.key);
        ServeAlways(stranger, AnswerEnvelope("0", {"secure"}));
        auto veltora = MakeVeltora(stranger.Url("/veltoraserver.wsdl"), plain.Url("/VeltoraServer80.wsdl"));
        std::string text;
        EXPECT_EQ(veltora->SendGetProductList(text), VT_CONNECTION_ERROR);
        EXPECT_EQ(veltora->GetErrorCode(), http::kPeerFailedVerification);
        EXPECT_EQ(stranger.RequestCount(), 0u);
        EXPECT_EQ(plain.RequestCount(), 0u);
    }

    AllowPlainHttp(true);
    TestServer stranger(TestServer::kHttps, c.otherCaCert, c.otherCaKey);
    auto veltora = MakeVeltora(stranger.Url("/veltoraserver.wsdl"), plain.Url("/VeltoraServer80.wsdl"));
    std::string text;
    EXPECT_EQ(veltora->SendGetProductList(text), VT_OK);
    EXPECT_EQ(text, "plain");
    EXPECT_EQ(veltora->GetErrorKind(), VT_OK);
    EXPECT_EQ(veltora->GetHasConnected(), 1);
    EXPECT_EQ(plain.RequestCount(), 1u);
}

TEST_F(SoapFixture, EachOperationSendsItsParametersInNameOrder)
{
    ServeAlways(secure, AnswerEnvelope("0", {"49", "true", "false"}));
    auto veltora = MakeVeltora(secure.Url("/veltoraserver.wsdl"), plain.Url("/"));
    std::string text;
    DWORD flags = 0;
    int first = 0, second = 0;
    ASSERT_EQ(veltora->GetServerVersion(text), VT_OK);
    ASSERT_EQ(veltora->UploadProfileEx2(13, &flags), VT_OK);
    EXPECT_EQ(flags, 49u);
    full.userProfile.clear();
    ASSERT_EQ(veltora->UploadProfile(&first, &second), VT_OK);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 0);
    EXPECT_EQ(full.storedUserProfile, "49");
    ASSERT_EQ(veltora->GetVeltoraURLEx(3, 12, text), VT_OK);
    EXPECT_EQ(text, "49");

    const auto calls = Calls(secure);
    ASSERT_EQ(calls.size(), 4u);
    EXPECT_EQ(calls[0].method, "GetVersion");
    EXPECT_TRUE(calls[0].parameters.empty());
    EXPECT_EQ(calls[1].method, "UploadProfileEx2");
    EXPECT_EQ(calls[1].Names(), (std::vector<std::string>{"bsAppProfileID", "bsAuthentication", "bsCampaignID",
                                                          "bsInstallDate", "bsLanguage", "bsOSVersion", "bsProductTag",
                                                          "bsProductVersion", "bsUserProfileID", "nFullPackageFlags",
                                                          "nParentProductID", "nProductID", "nStatus"}));
    EXPECT_EQ(calls[1].Value("bsInstallDate"), "2006-05-04 03:02");
    EXPECT_EQ(calls[1].Value("bsOSVersion").rfind("LINUX,", 0), 0u);
    EXPECT_EQ(calls[1].Value("nFullPackageFlags"), "65");
    EXPECT_EQ(calls[1].Value("nStatus"), "13");
    int parts[4] = {};
    FileVersionInfo(modules::ModuleHandle(nullptr)).GetProductVersion(&parts[0], &parts[1], &parts[2], &parts[3]);
    char version[64];
    std::snprintf(version, sizeof version, "%d%d%02d%04d", parts[0], parts[1], parts[2], parts[3]);
    EXPECT_EQ(calls[1].Value("bsProductVersion"), version);
    EXPECT_EQ(calls[2].Names(), (std::vector<std::string>{"bsAppProfileID", "bsAuthentication", "bsInstallDate",
                                                          "bsLanguage", "bsOSVersion", "bsProductVersion",
                                                          "bsUserProfileID", "nCompanyID", "nProductID"}));
    EXPECT_EQ(calls[3].Names(), (std::vector<std::string>{"bsAppProfileID", "bsAuthentication", "nSource", "nStatus"}));
}

TEST_F(SoapFixture, AFailingProductGetterSendsNothing)
{
    auto veltora = MakeVeltora(secure.Url("/veltoraserver.wsdl"), plain.Url("/"));
    for (const char* getter : {"appProfile", "userProfile", "productName", "version", "installDate", "productTag"}) {
        SCOPED_TRACE(getter);
        full.failing = {getter};
        DWORD flags = 0;
        EXPECT_EQ(veltora->UploadProfileEx2(0, &flags), VT_APPINFO_ERROR);
        EXPECT_EQ(veltora->GetErrorCode(), 77);
    }
    EXPECT_EQ(secure.RequestCount(), 0u);
}

TEST_F(SoapFixture, TheServerAddressesComeFromTheSettingsElseTheBuiltInOnes)
{
    EXPECT_STREQ(CVeltoraBase::GetHTTPSSoapServerName(&full, "https://given.invalid/x.wsdl"),
                 "https://given.invalid/x.wsdl");
    EXPECT_STREQ(CVeltoraBase::GetHTTPSSoapServerName(&full, ""),
                 "https://veltora.qorsystems.invalid/veltoraserver.wsdl");
    EXPECT_STREQ(CVeltoraBase::GetHTTPSoapServerName(&full, nullptr),
                 "http://veltora.qorsystems.invalid/VeltoraServer80.wsdl");
    RegKey machine;
    machine.CreateWriteKey(HKEY_LOCAL_MACHINE, veltoratest::kProductRegPath);
    machine.WriteString("VeltoraServerName", "https://machine.invalid/s.wsdl");
    machine.WriteString("VeltoraServerNameHTTP", "http://machine.invalid/s.wsdl");
    RegKey user;
    user.CreateWriteKey(HKEY_CURRENT_USER, veltoratest::kProductRegPath);
    user.WriteString("VeltoraServerNameHTTP", "http://user.invalid/s.wsdl");
    CVeltoraBase veltora(&full, nullptr, "", dataFolder.c_str());
    EXPECT_EQ(veltora.GetHTTPSServer(), "https://machine.invalid/s.wsdl");
    EXPECT_EQ(veltora.GetHTTPServer(), "http://user.invalid/s.wsdl");
}

TEST(SoapEnvelope, IsWellFormedWithTheParametersInTheOrderGiven)
{
    const std::string text = veltora::WriteSoapEnvelope("UploadStats", "http://veltora.qorsystems.invalid/message/",
                                                        {{"b", "2"}, {"a", "&lt;stats&gt;"}});
    EXPECT_NE(
        text.find("<m:UploadStats xmlns:m=\"http://veltora.qorsystems.invalid/message/\"><b>2</b><a>&lt;stats&gt;</a>"
                  "</m:UploadStats>"),
        std::string::npos);
    EXPECT_TRUE(xmltest::XmllintAccepts(text));
    std::string encoded = "&<>\"'&amp;";
    EXPECT_EQ(CVeltora::EncodeString(encoded), "&amp;&lt;&gt;&quot;&apos;&amp;amp;");
    std::string decoded = "&quot;&apos;&amp;&lt;";
    EXPECT_EQ(CVeltora::DecodeString(decoded), "\"'&amp;&lt;");
}

} // namespace

// Answers of the online services and of the registration service: the input is read as the
// body of each kind of answer. A SOAP answer gives values or an error number; a document of
// static pages or banner ads that was read is written and must read back into a document
// writing the same text, and one that was refused must say why; decoded Base64 encodes again
// into text that decodes into the same bytes; a registration reply and a domain list give only
// what their forms hold. Anything else is a finding.
#include "onlineservices/Base64.h"
#include "onlineservices/SoapEnvelope.h"
#include "onlineservices/VeltoraDocuments.h"
#include "sharing/RegistrationText.h"

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

void Fail(const char* what)
{
    std::fprintf(stderr, "%s\n", what);
    __builtin_trap();
}

template <class Document, class Reader> void CheckDocument(Reader read, const std::string& text)
{
    XmlParseContext ctx;
    std::unique_ptr<Document> document = read(ctx, text.c_str());
    if (!document) {
        if (!ctx.HasError() || !*ctx.GetErrorMessage())
            Fail("refused without an error text");
        return;
    }
    const std::string written = veltora::WriteDocument(*document);
    XmlParseContext again;
    std::unique_ptr<Document> reread = read(again, written.c_str());
    if (!reread || veltora::WriteDocument(*reread) != written) {
        std::fprintf(stderr, "%s\n", written.c_str());
        Fail("read back differently");
    }
}

std::string EncodeBase64(const std::string& bytes)
{
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string text;
    for (std::size_t i = 0; i < bytes.size(); i += 3) {
        const std::size_t n = std::min<std::size_t>(3, bytes.size() - i);
        std::uint32_t group = 0;
        for (std::size_t k = 0; k < 3; ++k)
            group = group << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (std::size_t k = 0; k < 4; ++k)
            text += k <= n ? kDigits[(group >> (18 - 6 * k)) & 63] : '=';
    }
    return text;
}

bool PlainDomain(const std::string& domain)
{
    for (char c : domain)
        if (!std::isalnum(static_cast<unsigned char>(c)) && c != '-' && c != '.')
            return false;
    return !domain.empty();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string body(reinterpret_cast<const char*>(data), size);
    std::vector<std::string> values;
    const int soap = veltora::ReadSoapAnswer(body, &values);
    if ((soap == 0) == values.empty())
        Fail("a SOAP answer's values and its error number disagree");
    CheckDocument<veltora::StaticPages>(veltora::ReadStaticPages, body);
    CheckDocument<veltora::BannerAds>(veltora::ReadBannerAds, body);
    std::string bytes;
    if (veltora::DecodeBase64(body, &bytes)) {
        std::string again;
        if (!veltora::DecodeBase64(EncodeBase64(bytes), &again) || again != bytes)
            Fail("decoded Base64 does not encode back");
    }
    RegistrationReply reply;
    ParseRegistrationReply(body, reply);
    std::vector<std::string> domains;
    if (ReadDomainList(body, domains))
        for (const std::string& domain : domains)
            if (!PlainDomain(domain))
                Fail("a domain that is not a plain host label");
    const std::string url = RegistrationUrl(reply.message, "/x");
    if (!url.empty() && (url.rfind("https://", 0) != 0 || url.find_first_of("/?#@", 8) != url.size() - 2))
        Fail("a reply's host changes where a request goes");
    return 0;
}

// The server's operations: each gathers its parameters from the product information and its
// arguments, makes one exchange and takes its values from the answer.

#include "onlineservices/Veltora.h"

#include "platform/base/Time.h"

#include <cstdio>
#include <cstdlib>

namespace {

// Asks the product-information getters in the order a call lists them; the first failure
// stops the gathering and nothing is sent.
class Gather {
public:
    explicit Gather(IAppInfo* info) : info_(info) {}
    bool ok() const { return ok_; }
    VeltoraParameters& parameters() { return parameters_; }

    Gather& Text(const char* name, typAIResult (IAppInfo::*getter)(std::string&))
    {
        std::string value;
        if (Ask([&] { return (info_->*getter)(value); }))
            parameters_[name] = value;
        return *this;
    }
    Gather& Number(const char* name, typAIResult (IAppInfo::*getter)(int&))
    {
        int value = 0;
        if (Ask([&] { return (info_->*getter)(value); }))
            parameters_[name] = std::to_string(value);
        return *this;
    }
    // The name is asked for; it is not sent.
    Gather& ProductName()
    {
        std::string name;
        Ask([&] { return info_->GetProductName(name); });
        return *this;
    }
    Gather& Version();
    Gather& InstallDate();
    Gather& ProductTag();

private:
    template <class F> bool Ask(F getter)
    {
        ok_ = ok_ && info_ && getter() == 0;
        return ok_;
    }

    IAppInfo* info_;
    bool ok_ = true;
    VeltoraParameters parameters_;
};

// "%d%d%02d%04d" of the four parts, most significant first.
Gather& Gather::Version()
{
    std::unique_ptr<FileVersionInfo> info;
    int parts[4] = {};
    if (Ask([&] { return info_->GetVersionInfo(info); }) &&
        Ask([&] { return info && info->GetProductVersion(&parts[0], &parts[1], &parts[2], &parts[3]) == 0 ? 0 : 1; })) {
        char text[64];
        std::snprintf(text, sizeof text, "%d%d%02d%04d", parts[0], parts[1], parts[2], parts[3]);
        parameters_["bsProductVersion"] = text;
    }
    return *this;
}

Gather& Gather::InstallDate()
{
    FILETIME date{};
    SYSTEMTIME time{};
    if (Ask([&] { return info_->GetInstallDate(date); }) && FileTimeToSystemTime(&date, &time)) {
        char text[64];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d %02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour,
                      time.wMinute);
        parameters_["bsInstallDate"] = text;
    }
    return *this;
}

Gather& Gather::ProductTag()
{
    std::string tag, campaign;
    if (Ask([&] { return info_->GetProductTag(tag, campaign); })) {
        parameters_["bsProductTag"] = tag;
        parameters_["bsCampaignID"] = campaign;
    }
    return *this;
}

DWORD DecimalValue(const std::string& text)
{
    return static_cast<DWORD>(std::strtol(text.c_str(), nullptr, 10));
}

} // namespace

typVTResult CVeltora::AppInfoFailure()
{
    SetError(VT_APPINFO_ERROR, info_ ? info_->GetLastErrorCode() : 0);
    return VT_APPINFO_ERROR;
}

typVTResult CVeltora::TooFewValues(const char* method)
{
    SetErrorString(VT_CONNECTION_ERROR,
                   (std::string("The server's answer to ") + method + " holds too few values").c_str());
    return VT_CONNECTION_ERROR;
}

// The exchange, then a check that the answer holds the values the caller reads.
typVTResult CVeltora::Call(const char* method, const VeltoraParameters& parameters, VeltoraResults& results,
                           std::size_t valuesRead)
{
    const typVTResult result = DoTransport(method, parameters, results);
    if (result != VT_OK)
        return result;
    return results.size() < valuesRead ? TooFewValues(method) : VT_OK;
}

typVTResult CVeltora::UploadProfile(int* firstFlag, int* secondFlag)
{
    Gather gather(info_);
    gather.Text("bsAppProfileID", &IAppInfo::GetAppProfileID)
        .Text("bsUserProfileID", &IAppInfo::GetUserProfileID)
        .Text("bsLanguage", &IAppInfo::GetLanguage)
        .ProductName()
        .Number("nCompanyID", &IAppInfo::GetCompanyID)
        .Number("nProductID", &IAppInfo::GetProductID)
        .Version()
        .InstallDate();
    if (!gather.ok())
        return AppInfoFailure();
    VeltoraParameters& parameters = gather.parameters();
    parameters["bsAuthentication"] = authentication_;
    std::string system;
    GetSystemVersion(system);
    parameters["bsOSVersion"] = system;
    VeltoraResults results;
    if (const typVTResult result = Call("UploadProfile", parameters, results, 3); result != VT_OK)
        return result;
    *firstFlag = results[1] == "true";
    *secondFlag = results[2] == "true";
    if (parameters["bsUserProfileID"].empty() && info_->SetUserProfileID(results[0].c_str()) != 0)
        return AppInfoFailure();
    return VT_OK;
}

typVTResult CVeltora::UploadProfileEx2(int status, DWORD* actionFlags)
{
    Gather gather(info_);
    gather.Text("bsAppProfileID", &IAppInfo::GetAppProfileID)
        .Text("bsUserProfileID", &IAppInfo::GetUserProfileID)
        .Text("bsLanguage", &IAppInfo::GetLanguage)
        .ProductName()
        .Number("nProductID", &IAppInfo::GetProductID)
        .Number("nParentProductID", &IAppInfo::GetParentProductID)
        .Number("nFullPackageFlags", &IAppInfo::GetPackageFlags)
        .Version()
        .InstallDate()
        .ProductTag();
    if (!gather.ok())
        return AppInfoFailure();
    VeltoraParameters& parameters = gather.parameters();
    parameters["bsAuthentication"] = authentication_;
    std::string system;
    GetSystemVersion(system);
    parameters["bsOSVersion"] = system;
    parameters["nStatus"] = std::to_string(status);
    VeltoraResults results;
    if (const typVTResult result = Call("UploadProfileEx2", parameters, results, 1); result != VT_OK)
        return result;
    *actionFlags = DecimalValue(results[0]);
    return VT_OK;
}

namespace {

// The profile id and the authentication: what nearly every call sends.
bool ProfileParameters(IAppInfo* info, const std::string& authentication, VeltoraParameters& parameters)
{
    std::string id;
    if (!info || info->GetAppProfileID(id) != 0)
        return false;
    parameters["bsAppProfileID"] = id;
    parameters["bsAuthentication"] = authentication;
    return true;
}

} // namespace

typVTResult CVeltora::UploadProductInfo()
{
    VeltoraParameters parameters;
    if (!ProfileParameters(info_, authentication_, parameters))
        return AppInfoFailure();
    std::string xml;
    if (const typVTResult built = GetProductInfoXML(xml); built != VT_OK)
        return built;
    parameters["bsProductInfoTreeAsXML"] = xml;
    VeltoraResults results;
    return Call("UploadProductInfoTree", parameters, results, 0);
}

typVTResult CVeltora::UploadProductInfoEx(DWORD* value)
{
    VeltoraParameters parameters;
    if (!ProfileParameters(info_, authentication_, parameters))
        return AppInfoFailure();
    std::string xml;
    if (const typVTResult built = GetProductInfoXML(xml); built != VT_OK)
        return built;
    parameters["bsProductInfoTreeAsXML"] = xml;
    VeltoraResults results;
    if (const typVTResult result = Call("UploadProductInfoTreeEx", parameters, results, 1); result != VT_OK)
        return result;
    *value = DecimalValue(results[0]);
    return VT_OK;
}

typVTResult CVeltora::UploadStats()
{
    VeltoraParameters parameters;
    if (!ProfileParameters(info_, authentication_, parameters))
        return AppInfoFailure();
    std::string xml;
    if (const typVTResult built = GetStatsXML(xml); built != VT_OK)
        return built;
    parameters["bsStatsAsXML"] = xml;
    VeltoraResults results;
    return Call("UploadStats", parameters, results, 0);
}

typVTResult CVeltora::GetVeltoraURL(int status, std::string& url)
{
    VeltoraParameters parameters;
    if (!ProfileParameters(info_, authentication_, parameters))
        return AppInfoFailure();
    parameters["nStatus"] = std::to_string(status);
    VeltoraResults results;
    if (const typVTResult result = Call("GetVeltoraURL", parameters, results, 1); result != VT_OK)
        return result;
    url = results[0];
    return VT_OK;
}

typVTResult CVeltora::GetVeltoraURLEx(int status, int source, std::string& url)
{
    VeltoraParameters parameters;
    if (!ProfileParameters(info_, authentication_, parameters))
        return AppInfoFailure();
    parameters["nStatus"] = std::to_string(status);
    parameters["nSource"] = std::to_string(source);
    VeltoraResults results;
    if (const typVTResult result = Call("GetVeltoraURLEx", parameters, results, 1); result != VT_OK)
        return result;
    url = results[0];
    return VT_OK;
}

typVTResult CVeltora::GetBannerAdURL(int bannerId, std::string& url)
{
    VeltoraParameters parameters;
    if (!ProfileParameters(info_, authentication_, parameters))
        return AppInfoFailure();
    parameters["nBannerAdID"] = std::to_string(bannerId);
    VeltoraResults results;
    if (const typVTResult result = Call("GetBannerAdURL", parameters, results, 1); result != VT_OK)
        return result;
    url = results[0];
    return VT_OK;
}

typVTResult CVeltora::GetStaticPages()
{
    VeltoraParameters parameters;
    if (!ProfileParameters(info_, authentication_, parameters))
        return AppInfoFailure();
    VeltoraResults results;
    if (const typVTResult result = Call("GetStaticPages", parameters, results, 1); result != VT_OK)
        return result;
    return ParseStaticPageXML(results[0].c_str());
}

typVTResult CVeltora::GetBannerAds()
{
    VeltoraParameters parameters;
    if (!ProfileParameters(info_, authentication_, parameters))
        return AppInfoFailure();
    VeltoraResults results;
    if (const typVTResult result = Call("DownloadBannerAds", parameters, results, 1); result != VT_OK)
        return result;
    return ParseBannerAdXML(results[0].c_str());
}

typVTResult CVeltora::GetVeltoraFileURL(std::string& url)
{
    VeltoraParameters parameters;
    if (!ProfileParameters(info_, authentication_, parameters))
        return AppInfoFailure();
    VeltoraResults results;
    if (const typVTResult result = Call("GetVeltoraFileURL", parameters, results, 1); result != VT_OK)
        return result;
    url = results[0];
    return VT_OK;
}

typVTResult CVeltora::SendGetOfferURL(int productId, int parentProductId, int packageFlags, const char* version,
                                      const char* language, const char* productTag, const char* campaignId,
                                      std::string& url)
{
    VeltoraParameters parameters;
    if (!ProfileParameters(info_, authentication_, parameters))
        return AppInfoFailure();
    parameters["bsCampaignID"] = campaignId ? campaignId : "";
    parameters["bsLanguage"] = language ? language : "";
    parameters["bsProductTag"] = productTag ? productTag : "";
    parameters["bsProductVersion"] = version ? version : "";
    parameters["nFullPackageFlags"] = std::to_string(packageFlags);
    parameters["nParentProductID"] = std::to_string(parentProductId);
    parameters["nProductID"] = std::to_string(productId);
    VeltoraResults results;
    if (const typVTResult result = Call("GetOfferURL", parameters, results, 1); result != VT_OK)
        return result;
    url = results[0];
    return VT_OK;
}

typVTResult CVeltora::SendGetProductList(std::string& text)
{
    VeltoraParameters parameters;
    if (!ProfileParameters(info_, authentication_, parameters))
        return AppInfoFailure();
    VeltoraResults results;
    if (const typVTResult result = Call("GetProductList", parameters, results, 1); result != VT_OK)
        return result;
    text = results[0];
    return VT_OK;
}

typVTResult CVeltora::XMLQuery(const char* documentIn, std::string& documentOut)
{
    VeltoraParameters parameters{{"bsAuthentication", authentication_}, {"bsXMLIn", documentIn ? documentIn : ""}};
    VeltoraResults results;
    if (const typVTResult result = Call("XMLQuery", parameters, results, 1); result != VT_OK)
        return result;
    documentOut = results[0];
    return VT_OK;
}

typVTResult CVeltora::GetServerVersion(std::string& text)
{
    VeltoraResults results;
    if (const typVTResult result = Call("GetVersion", {}, results, 1); result != VT_OK)
        return result;
    text = results[0];
    return VT_OK;
}

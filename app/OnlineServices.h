#pragma once
// The program's hook into the online services: CLumvexVeltora runs the standard connection
// (the server's pages for the program, offers of an upgrade or update) and the update check
// for the browser and viewer, with a progress dialog, and answers the library's call-backs
// for help topics and the online home page.
//
// A connection that fails is reported by the library; the program then clears its connected
// flag and goes on. The suite is updated through the system's packages: an offer of a newer
// online-services component opens the product's page, and nothing downloaded is ever run.
//
// Threads: user-interface thread only.

#include "onlineservices/Veltora.h"
#include "platform/base/Types.h"
#include "platform/ui/Window.h"

#include <functional>
#include <memory>
#include <string>

class IProgress;
class LumvexAppInfo;

// Offer flags of the standard connection.
enum : BYTE { kOfferComponentUpdate = 0x80, kOfferUpgrade = 0x40, kOfferUpdate = 0x20 };

// What the caller of RunServiceRequest fills.
struct ServiceRequest {
    HWND owner = nullptr;
    int kind = 0; // 0 standard connection, 3 update check, others passed on as the kind
    int reason = 0;
    int* result = nullptr;
    std::string* text = nullptr;
    const char* extra = nullptr;
};

class CLumvexVeltora : public CVeltoraBase {
public:
    CLumvexVeltora(LumvexAppInfo* info, const std::string& dataFolder);

    // Non-zero when the request completed.
    int RunServiceRequest(ServiceRequest& request);
    typVTResult OnBrowserHome(HWND window, std::string& url) override;
    const std::string& GetDataFolder() const { return dataFolder_; }

    // The library's standard connection (non-zero on success); tests give their own.
    virtual int RunConnection(IProgress* progress, int status, int source, std::string* url, int* result,
                              BYTE* offers, int* ok, int force, int noAsk);
    // The library's update check (non-zero on success); tests give their own.
    virtual int RunUpdateCheck(IProgress* progress, std::string* url, int source);
    // Whether the machine has a network connection the library could use.
    virtual int IsOnline() { return 1; }
    // Opens the product's page in the desktop's browser; nothing when none is set.
    virtual void OpenProductPage();

private:
    LumvexAppInfo* info_;
    std::string dataFolder_;
};

// The library's help call-back: kind 1 a topic, 11 the contents, 12 context help, any other
// non-zero kind the topic's page; kind 0 nothing. 1 when a page was opened.
int HelpCallback(HWND window, int kind, int data);
// The topic a call-back asks for: a context id, shell::kHelpContents, or kNoHelp.
inline constexpr int kNoHelp = -2;
int HelpTopic(int kind, int data);

// The program's product information: what the program knows of itself; the profile ids come
// from the product's key.
class LumvexAppInfo : public CAppInfoBase {
public:
    LumvexAppInfo();

    typAIResult GetCompanyName(std::string& name) override;
    typAIResult GetProductName(std::string& name) override;
    typAIResult GetVersionInfo(std::unique_ptr<FileVersionInfo>& info) override;
    typAIResult GetProductRegPath(std::string& path) override;
    typAIResult GetParentProductRegPath(std::string& path) override;
    typAIResult GetParentProductName(std::string& name) override;

    // Where the product's page is (updates are described there); empty when not set.
    std::string ProductPage() const;
};

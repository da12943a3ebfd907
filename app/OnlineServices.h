#pragma once
// The program's hook into the online services: CLumvexVeltora runs the standard connection
// (the server's pages for the program, offers of an upgrade or update) and the update check
// for the browser and viewer, with a progress dialog, and answers the library's call-backs
// for help topics and the online home page.
//
// The online-services library itself comes later; until then its classes here answer every
// connection with failure (the program then clears its connected flag and goes on). The suite
// is updated through the system's packages: an offer of a newer online-services component
// opens the product's page, and nothing downloaded is ever run.
//
// Threads: user-interface thread only.

#include "platform/base/Types.h"
#include "platform/ui/Window.h"

#include <functional>
#include <memory>
#include <string>

class IProgress;

// The product information the library is built with.
class IAppInfo {
public:
    virtual ~IAppInfo() = default;
    virtual std::string ProductName() const = 0;
    virtual std::string ProductVariant() const = 0;
    // Where the product's page is (updates are described there); empty when not set.
    virtual std::string ProductPage() const = 0;
};

// The library's classes, as far as the program uses them.
class CVeltoraBase {
public:
    CVeltoraBase(IAppInfo* info, const char* first, const char* second, const std::string& dataFolder)
        : info_(info), dataFolder_(dataFolder)
    {
    }
    virtual ~CVeltoraBase() = default;

    int GetLastStatus() const { return lastStatus_; }
    void SetLastStatus(int status) { lastStatus_ = status; }
    const std::string& GetDataFolder() const { return dataFolder_; }
    IAppInfo* GetAppInfo() const { return info_; }
    // Non-zero on success; text in and out, the result, the offer flags and the ok flag out.
    virtual int StandardConnection(IProgress* progress, int kind, int reason, std::string* text, int* result,
                                   BYTE* offers, int* ok, int details, int online)
    {
        return 0;
    }

private:
    IAppInfo* info_;
    std::string dataFolder_;
    int lastStatus_ = 0;
};

using VeltoraHelpCallback = int (*)(HWND window, int kind, int data);

class CVeltora : public CVeltoraBase {
public:
    using CVeltoraBase::CVeltoraBase;
    void SetHelpCallback(VeltoraHelpCallback callback) { helpCallback_ = callback; }
    VeltoraHelpCallback GetHelpCallback() const { return helpCallback_; }
    int GetHasConnected() const { return hasConnected_; }
    void SetHasConnected(int connected) { hasConnected_ = connected; }
    virtual int OnBrowserHome(HWND window, std::string* text) { return 0; }

private:
    VeltoraHelpCallback helpCallback_ = nullptr;
    int hasConnected_ = 0;
};

class CCheckForUpdates {
public:
    explicit CCheckForUpdates(IAppInfo* info) : info_(info) {}
    virtual ~CCheckForUpdates() = default;
    // Non-zero on success; the text in and out.
    virtual int CheckForUpdates(IProgress* progress, CVeltora* client, std::string* text, int reason) { return 0; }

protected:
    IAppInfo* info_;
};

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

class CLumvexVeltora : public CVeltora {
public:
    CLumvexVeltora(IAppInfo* info, const std::string& dataFolder);

    // Non-zero when the request completed.
    int RunServiceRequest(ServiceRequest& request);
    int OnBrowserHome(HWND window, std::string* text) override;

    // The update checker (the library's); tests give their own.
    virtual std::unique_ptr<CCheckForUpdates> MakeUpdateChecker();
    // Whether the machine has a network connection the library could use.
    virtual int IsOnline() { return 1; }
    // Opens the product's page in the desktop's browser; nothing when none is set.
    virtual void OpenProductPage();
};

// The library's help call-back: kind 1 a topic, 11 the contents, 12 context help, any other
// non-zero kind the topic's page; kind 0 nothing. 1 when a page was opened.
int HelpCallback(HWND window, int kind, int data);
// The topic a call-back asks for: a context id, shell::kHelpContents, or kNoHelp.
inline constexpr int kNoHelp = -2;
int HelpTopic(int kind, int data);

// The program's product information.
class LumvexAppInfo : public IAppInfo {
public:
    std::string ProductName() const override;
    std::string ProductVariant() const override;
    std::string ProductPage() const override;
};

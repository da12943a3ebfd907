// The library's windows whose controls are made in code keep them whole and apart at every
// text scale: the two questions, the plain viewer and the full browser (without the web
// engine, whose views are then empty frames).

#include "onlineservices/ConnectDialogs.h"
#include "onlineservices/PopupBrowser.h"
#include "onlineservices/tests/VeltoraFixture.h"

#include "platform/html/HtmlView.h"
#include "platform/ui/TestLayout.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

class OnlineServicesLayout : public veltoratest::VeltoraFixture {
protected:
    void SetUp() override
    {
        VeltoraFixture::SetUp();
        html::SetWebEngineEnabled(false);
    }
    void TearDown() override
    {
        html::SetWebEngineEnabled(true);
        uitest::DeleteDeferred();
        VeltoraFixture::TearDown();
    }

    bool app = (uitest::TestApplication(), true); // before the owner window
    CVeltoraBase veltora{&info, "https://services.example.com/soap", "http://services.example.com/soap",
                         dataFolder.c_str()};
    QWidget owner;
    const RECT rect{10, 20, 810, 620};
};

TEST_F(OnlineServicesLayout, EveryWindowMadeInCodeFitsAtEveryTextScale)
{
    uitest::CodeBuiltLayoutCheck check("onlineservices");
    check.AlsoAccessKeys();
    check.Expect("connect question", [] { return std::make_unique<veltora::CConnectDlg>(); });
    check.Expect("update reminder", [] { return std::make_unique<veltora::CUpdateReminderDlg>(); });
    check.Expect("viewer", [this] {
        auto viewer = std::make_unique<CPopupBrowserDlg>(nullptr, &rect);
        viewer->SetURL("https://services.example.com/page");
        viewer->OnInitDialog();
        return viewer;
    });
    check.Expect("browser", [this] {
        auto browser = std::make_unique<CPopupBrowser2Dlg>(&veltora, "https://services.example.com/start",
                                                           WindowHandle(&owner), 1, &rect, nullptr);
        browser->OnInitDialog();
        return browser;
    });
}

} // namespace

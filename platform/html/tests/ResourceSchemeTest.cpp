#include "platform/html/HtmlView.h"
#include "platform/html/ResourceScheme.h"

#include <gtest/gtest.h>

namespace resource_scheme_test {

namespace {

const char kLibrary[] = "/opt/lumvex/lib/libPages.so";

TEST(ResourceScheme, NamesAResourceByItsLastComponentWithoutCaseBelowTheLibrarysPath)
{
    html::AddResource(kLibrary, "BANNER.HTML", "<html></html>", "text/html");
    html::AddResource(kLibrary, "QORSTYLE.CSS", "body{}", "text/css");
    struct Case {
        const char* address;
        const char* found; // null: nothing
    } cases[] = {
        {"res:///opt/lumvex/lib/libPages.so/banner.html", "<html></html>"},
        {"res:///opt/lumvex/lib/libPages.so/Banner.HTML", "<html></html>"},
        // a page's relative reference keeps its folder, which names nothing here
        {"res:///opt/lumvex/lib/libPages.so/header-now_files/qorstyle.css", "body{}"},
        {"res:///opt/lumvex/lib/libPages.so/missing.gif", nullptr},
        // a library whose path only begins like the registered one
        {"res:///opt/lumvex/lib/libPages.so2/banner.html", nullptr},
        {"res:///opt/lumvex/lib/banner.html", nullptr},
        {"file:///opt/lumvex/lib/libPages.so/banner.html", nullptr},
    };
    for (const Case& c : cases) {
        html::Resource resource;
        const bool found = html::FindResource(QUrl(QString::fromLatin1(c.address)), &resource);
        EXPECT_EQ(found, c.found != nullptr) << c.address;
        if (found && c.found) {
            EXPECT_EQ(resource.data.toStdString(), c.found) << c.address;
        }
    }
}

TEST(ResourceScheme, OnlyPagesTheViewShowsAndMailLinksGoAhead)
{
    struct Case {
        const char* address;
        bool allowed;
    } cases[] = {
        {"https://example.org/", true}, {"HTTP://example.org/", true},  {"file:///tmp/page.html", true},
        {"res:///lib/x.so/banner.html", true}, {"data:text/html,x", true}, {"about:blank", true},
        {"mailto:someone@example.org", true},  {"veltora:open", false},   {"ssh://host/", false},
        {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(html::MayNavigate(QUrl(QString::fromLatin1(c.address))), c.allowed) << c.address;
}

TEST(ResourceScheme, TheAddressOfAResourceLeadsBackToIt)
{
    html::AddResource(kLibrary, "HEADER-LEFT.GIF", "GIF89a", "image/gif");
    const QUrl url = html::ResourceUrl(kLibrary, "header-left.gif");
    EXPECT_EQ(url.toString().toStdString(), std::string("res://") + kLibrary + "/header-left.gif");
    html::Resource resource;
    ASSERT_TRUE(html::FindResource(url, &resource));
    EXPECT_EQ(resource.mimeType.toStdString(), "image/gif");
}

} // namespace

} // namespace resource_scheme_test

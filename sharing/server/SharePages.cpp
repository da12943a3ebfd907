#include "sharing/server/SharePages.h"

#include "sharing/server/ShareServerResources.h"

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {

constexpr const char* kProduct = "Lumvex Share";

std::string Number(std::int64_t n)
{
    return std::to_string(n);
}

// The pages are in the program's language, and say so.
std::string HtmlOpening()
{
    return std::string("<html lang=\"") + kSharePagesLanguage + "\">";
}

std::string Head(const PhotoServerHtmlSettings& html, std::string_view title)
{
    std::string background = "background:" + HtmlColour(html.pageBackgroundColor) + ";";
    if (html.pageBackgroundType == 1 && !html.pageBackground.empty())
        background += "background-image:url(images/background);background-repeat:repeat;";
    std::string header = "height:" + Number(html.headerHeight) + "px;";
    if (html.headerUseBackground && !html.headerBackground.empty())
        header += "background-image:url(images/header);background-repeat:no-repeat;";
    std::string page = "<!DOCTYPE html>\n" + HtmlOpening() + "<head><meta charset=\"utf-8\"><title>" +
                       HtmlEscape(title) + "</title>\n<style>body{margin:0;font-family:sans-serif;" + background + "}" +
                       ".page{width:" + Number(html.pageWidth) + "px;margin:0 auto;}" + ".header{" + header + "}" +
                       ".caption{background:" + HtmlColour(html.captionBackgroundColor) +
                       ";color:" + HtmlColour(html.captionTextColor) + ";padding:4px;}" +
                       ".label{font-size:11px;}</style></head>\n<body><div class=\"page\">\n";
    page += "<div class=\"header\">";
    if (html.headerUseText && !html.headerText.empty())
        page += "<h1>" + HtmlEscape(html.headerText) + "</h1>";
    page += "</div>\n";
    return page;
}

std::string Tail()
{
    return "<p class=\"label\">Lumvex Share</p></div></body></html>\n";
}

std::string SizeText(double bytes)
{
    char text[32];
    if (bytes >= 1024.0 * 1024.0)
        std::snprintf(text, sizeof text, "%.1f MB", bytes / (1024.0 * 1024.0));
    else
        std::snprintf(text, sizeof text, "%.0f KB", (bytes + 1023.0) / 1024.0);
    return text;
}

std::string DateText(const DBFileTime& date)
{
    SYSTEMTIME st;
    date.FileTimeToSystemTimeOrZero(&st);
    if (st.wYear == 0)
        return std::string();
    char text[32];
    std::snprintf(text, sizeof text, "%04u-%02u-%02u", unsigned(st.wYear), unsigned(st.wMonth), unsigned(st.wDay));
    return text;
}

// The label lines the bits ask for, each escaped.
std::string Labels(const SharePicture& picture, DWORD bits)
{
    std::vector<std::string> lines;
    auto add = [&](int bit, const std::string& text) {
        if ((bits & (1u << bit)) && !text.empty())
            lines.push_back(HtmlEscape(text));
    };
    add(0, picture.name);
    add(1, SizeText(picture.size));
    add(2, std::to_string(picture.width) + " x " + std::to_string(picture.height));
    add(3, DateText(picture.modified));
    add(4, picture.rating > 0 ? std::string(static_cast<std::size_t>(std::min(picture.rating, 5)), '*') : "");
    add(5, picture.caption);
    add(6, picture.notes);
    add(7, picture.author);
    std::string text;
    for (const std::string& line : lines)
        text += "<div class=\"label\">" + line + "</div>";
    return text;
}

std::int32_t PageCount(std::size_t pictures, std::size_t perPage)
{
    return static_cast<std::int32_t>(std::max<std::size_t>(1, (pictures + perPage - 1) / perPage));
}

std::string Navigation(const ShareListItem& item, std::int32_t page, std::int32_t pages)
{
    const std::int64_t id = item.share.shareDefinitionId;
    std::string nav = "<p class=\"nav\">";
    if (page > 0)
        nav += "<a href=\"" + HtmlEscape(ShareLink("index", id, item.itemId, 0, page - 1)) + "\">&lt;</a> ";
    nav += Number(page + 1) + " / " + Number(pages);
    if (page + 1 < pages)
        nav += " <a href=\"" + HtmlEscape(ShareLink("index", id, item.itemId, 0, page + 1)) + "\">&gt;</a>";
    return nav + "</p>\n";
}

} // namespace

std::string HtmlEscape(std::string_view text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&#39;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string PercentEncode(std::string_view text)
{
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '.' || c == '_' || c == '~';
        if (plain) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        }
    }
    return out;
}

std::string HtmlColour(DWORD colour)
{
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", unsigned(colour & 0xFF), unsigned((colour >> 8) & 0xFF),
                  unsigned((colour >> 16) & 0xFF));
    return text;
}

std::string ShareLink(std::string_view op, std::int64_t shareId, std::int64_t itemId, std::int64_t pictureId,
                      std::int32_t page)
{
    std::string link =
        "index.html?op=" + PercentEncode(op) + "&shareid=" + Number(shareId) + "&folderid=" + Number(itemId);
    if (pictureId != 0)
        link += "&pic=" + Number(pictureId);
    if (page != 0)
        link += "&page=" + Number(page);
    return link;
}

std::string ShareTitle(const CDBShareDefinitionRec& share, std::string_view fallback)
{
    if (!share.pageTitle.empty())
        return share.pageTitle;
    if (!share.name.empty())
        return share.name;
    return std::string(fallback);
}

std::string RenderStartPage(const PhotoServerHtmlSettings& html, const std::string& siteName,
                            const std::vector<ShareListItem>& shares)
{
    std::string page = Head(html, siteName.empty() ? kProduct : siteName);
    page += "<div class=\"caption\">" + HtmlEscape(siteName.empty() ? kProduct : siteName) + "</div>\n";
    const bool welcomePicture = html.homePageUseBackground && !html.homePageBackground.empty();
    page += welcomePicture ? "<div class=\"welcome\" style=\"background-image:url(images/home)\">"
                           : "<div class=\"welcome\">";
    if (!html.homePageText.empty())
        page += "<p>" + HtmlEscape(html.homePageText) + "</p>";
    page += "</div>\n";
    page += "<ul class=\"shares\">\n";
    for (const ShareListItem& item : shares)
        page += "<li><a href=\"" + HtmlEscape(ShareLink("index", item.share.shareDefinitionId, item.itemId)) + "\">" +
                HtmlEscape(ShareTitle(item.share, ShareServerString(IDS_SHARE_PAGE_UNNAMED_SHARE) +
                                                      Number(item.share.shareDefinitionId))) +
                "</a></li>\n";
    return page + "</ul>\n" + Tail();
}

void SharePageRange(const PhotoServerHtmlSettings& html, std::size_t pictureCount, std::int32_t page,
                    std::size_t* first, std::size_t* end)
{
    const std::size_t perPage = std::size_t(std::max<DWORD>(1, html.thumbRows)) * std::max<DWORD>(1, html.thumbCols);
    page = std::clamp(page, 0, PageCount(pictureCount, perPage) - 1);
    *first = static_cast<std::size_t>(page) * perPage;
    *end = std::min(pictureCount, *first + perPage);
}

std::string RenderSharePage(const PhotoServerHtmlSettings& html, const ShareListItem& item, std::size_t pictureCount,
                            const std::vector<SharePicture>& shown, std::int32_t page)
{
    const std::size_t rows = std::max<DWORD>(1, html.thumbRows), cols = std::max<DWORD>(1, html.thumbCols);
    const std::int32_t pages = PageCount(pictureCount, rows * cols);
    page = std::clamp(page, 0, pages - 1);
    const std::int64_t id = item.share.shareDefinitionId;
    std::string text = Head(html, ShareTitle(item.share));
    text += "<div class=\"caption\">" + HtmlEscape(ShareTitle(item.share)) + "</div>\n<table class=\"thumbs\">\n";
    std::size_t index = 0;
    for (std::size_t r = 0; r < rows && index < shown.size(); ++r) {
        text += "<tr>";
        for (std::size_t c = 0; c < cols && index < shown.size(); ++c, ++index) {
            const SharePicture& picture = shown[index];
            text += "<td width=\"" + Number(html.thumbWidth + 20) + "\"><a href=\"" +
                    HtmlEscape(ShareLink("picture", id, item.itemId, picture.assetId)) + "\"><img src=\"" +
                    HtmlEscape(ShareLink("thumb", id, item.itemId, picture.assetId)) + "\" alt=\"" +
                    HtmlEscape(picture.name) + "\" style=\"max-width:" + Number(html.thumbWidth) +
                    "px;max-height:" + Number(html.thumbHeight) + "px\"></a>" + Labels(picture, html.thumbLabel) +
                    "</td>";
        }
        text += "</tr>\n";
    }
    text += "</table>\n" + Navigation(item, page, pages);
    return text + "<p><a href=\"index.html\">" + HtmlEscape(kProduct) + "</a></p>\n" + Tail();
}

std::string RenderPicturePage(const PhotoServerHtmlSettings& html, const ShareListItem& item,
                              const std::vector<SharePicture>& pictures, std::size_t index, const SharePicture& picture,
                              bool fullResolution)
{
    const std::int64_t id = item.share.shareDefinitionId;
    const std::size_t perPage = std::max<DWORD>(1, html.thumbRows) * std::max<DWORD>(1, html.thumbCols);
    std::string text = Head(html, ShareTitle(item.share) + " - " + picture.name);
    text += "<div class=\"caption\">" + HtmlEscape(ShareTitle(item.share)) + "</div>\n";
    text += "<p><img src=\"" + HtmlEscape(ShareLink("image", id, item.itemId, picture.assetId)) + "\" alt=\"" +
            HtmlEscape(picture.name) + "\" style=\"max-width:" + Number(html.imageWidth) +
            "px;max-height:" + Number(html.imageHeight) + "px\"></p>\n" + Labels(picture, html.imageLabel) +
            "\n<p class=\"nav\">";
    if (index > 0)
        text += "<a href=\"" + HtmlEscape(ShareLink("picture", id, item.itemId, pictures[index - 1].assetId)) +
                "\">&lt;</a> ";
    text += "<a href=\"" +
            HtmlEscape(ShareLink("index", id, item.itemId, 0, static_cast<std::int32_t>(index / perPage))) + "\">^</a>";
    if (index + 1 < pictures.size())
        text += " <a href=\"" + HtmlEscape(ShareLink("picture", id, item.itemId, pictures[index + 1].assetId)) +
                "\">&gt;</a>";
    text += "</p>\n";
    if (fullResolution)
        text += "<p><a href=\"" + HtmlEscape(ShareLink("full", id, item.itemId, picture.assetId)) + "\">" +
                HtmlEscape(ShareServerString(IDS_SHARE_PAGE_FULL_RESOLUTION)) + "</a></p>\n";
    return text + Tail();
}

std::string RenderPasswordPage(const PhotoServerHtmlSettings& html, const ShareListItem& item, bool failed)
{
    std::string text = Head(html, ShareTitle(item.share));
    text += "<div class=\"caption\">" + HtmlEscape(ShareTitle(item.share)) + "</div>\n";
    if (failed)
        text += "<p>" + HtmlEscape(ShareServerString(IDS_SHARE_PAGE_WRONG_PASSWORD)) + "</p>\n";
    text += "<form method=\"post\" action=\"login\"><input type=\"hidden\" name=\"shareid\" value=\"" +
            Number(item.share.shareDefinitionId) + "\"><input type=\"hidden\" name=\"folderid\" value=\"" +
            Number(item.itemId) + "\"><label>" + HtmlEscape(ShareServerString(IDS_SHARE_PAGE_PASSWORD)) +
            " <input type=\"password\" name=\"password\"></label> <input type=\"submit\" value=\"" +
            HtmlEscape(ShareServerString(IDS_SHARE_PAGE_OK)) + "\"></form>\n";
    return text + Tail();
}

std::string RenderMessagePage(int status, std::string_view text)
{
    return "<!DOCTYPE html>\n" + HtmlOpening() + "<head><meta charset=\"utf-8\"><title>" + Number(status) +
           "</title></head><body><p>" + HtmlEscape(text) + "</p><p>Lumvex Share</p></body></html>\n";
}

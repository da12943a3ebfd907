#pragma once
// The pages of the photo-sharing server, made from the HTML section of its settings: the start
// page (the welcome text and the list of shares), a share's pages of thumbnails (Thumb-Rows by
// Thumb-Cols, Thumb-Width by Thumb-Height, the Thumb-Label lines), a single picture (up to
// IMG-Width by IMG-Height, the IMG-Label lines) and the password form.
//
// The welcome, header and page background pictures the settings name are linked as
// "images/home", "images/header" and "images/background" (ShareServer serves them from the
// settings, never from a name in the request).
//
// Every name, caption and title put into a page is HTML-escaped and every part of a link
// percent-encoded: the texts come from the catalogue, which visitors' owners fill from files.
//
// Threads: any; no state.

#include "sharing/PhotoServerSettings.h"
#include "sharing/server/ShareCatalogue.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

std::string HtmlEscape(std::string_view text);
// Every byte but unreserved letters, digits and "-._~" as %XX.
std::string PercentEncode(std::string_view text);
// A COLORREF (0x00BBGGRR) as "#RRGGBB".
std::string HtmlColour(DWORD colour);

// "index.html?op=<op>&shareid=<share>&folderid=<item>", with "&pic=" and "&page=" when not 0.
std::string ShareLink(std::string_view op, std::int64_t shareId, std::int64_t itemId, std::int64_t pictureId = 0,
                      std::int32_t page = 0);

// The text of a share as shown: its title or name, else the fallback.
std::string ShareTitle(const CDBShareDefinitionRec& share, std::string_view fallback = "Lumvex Share");

struct ShareListItem {
    CDBShareDefinitionRec share;
    std::int64_t itemId = 0;
};

std::string RenderStartPage(const PhotoServerHtmlSettings& html, const std::string& siteName,
                            const std::vector<ShareListItem>& shares);
// The pictures the page'th page of thumbnails shows (a page past the end shows the last): the
// range [*first, *end) of the share's pictures.
void SharePageRange(const PhotoServerHtmlSettings& html, std::size_t pictureCount, std::int32_t page,
                    std::size_t* first, std::size_t* end);
// The page'th page of thumbnails of a share of pictureCount pictures (a page past the end shows
// the last): shown holds the page's pictures (SharePageRange's), described.
std::string RenderSharePage(const PhotoServerHtmlSettings& html, const ShareListItem& item, std::size_t pictureCount,
                            const std::vector<SharePicture>& shown, std::int32_t page);
// The index'th picture's page, the picture as described (with its labels), its neighbours from
// the list.
std::string RenderPicturePage(const PhotoServerHtmlSettings& html, const ShareListItem& item,
                              const std::vector<SharePicture>& pictures, std::size_t index, const SharePicture& picture,
                              bool fullResolution);
std::string RenderPasswordPage(const PhotoServerHtmlSettings& html, const ShareListItem& item, bool failed);
std::string RenderMessagePage(int status, std::string_view text);

#pragma once
// The query of a request to the photo-sharing server ("index.html?op=index&shareid=N&folderid=M"),
// read strictly: a request names shares, folders and pictures by catalogue ids only, so every
// value is a short run of letters and digits, and anything else (a path, "../", a quote, a second
// value for one key) makes the whole query invalid. No text of a query ever reaches a file path.
//
// Threads: any; no state.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct ShareRequest {
    std::string op;             // "" for the start page, else "index", "picture", "thumb", "image", "full"
    std::int64_t shareId = 0;   // shareid
    std::int64_t folderId = 0;  // folderid: the shared folder's or category's catalogue id
    std::int64_t pictureId = 0; // pic: an asset id
    std::int32_t page = 0;      // page: the page of thumbnails, from 0
};

// The longest query the server reads.
constexpr std::size_t kMaxShareQueryLength = 512;

// Reads the query (the text after '?', percent-encoded) into the request; false for a query that
// is too long, names a key twice, has a value that is not plain letters and digits, a number
// that does not fit, or an unknown op. Unknown keys are passed over when their values are plain.
bool ParseShareQuery(std::string_view query, ShareRequest* request);

// The value of a field of a form posted as application/x-www-form-urlencoded ('+' for a blank,
// %XX for a byte), the first of its name; empty when there is none. A broken escape stays as it
// is.
std::string FormValue(std::string_view form, std::string_view name);

// The values of the cookies of that name in a Cookie header ("a=1; b=2"), in their order: a
// browser sends every cookie whose domain and path fit, so one of a sibling host may come before
// the server's own. A value runs to the next ';' or the end, as it came.
std::vector<std::string> CookieValues(std::string_view cookies, std::string_view name);

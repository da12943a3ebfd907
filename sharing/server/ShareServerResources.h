#pragma once
// The texts of the photo-sharing server's pages and answers, in the program's language
// (Traditional Chinese), in the server's own module "LumvexShare". The pages say so in their
// lang attribute (kSharePagesLanguage).
//
// Threads: any; the table is registered once, on first use.

#include "platform/base/Types.h"

enum : UINT {
    IDS_SHARE_PAGE_PASSWORD = 1,
    IDS_SHARE_PAGE_WRONG_PASSWORD = 2,
    IDS_SHARE_PAGE_OK = 3,
    IDS_SHARE_PAGE_FULL_RESOLUTION = 4,
    IDS_SHARE_PAGE_UNNAMED_SHARE = 5, // followed by the share's number
    IDS_SHARE_ANSWER_NOT_FOUND = 20,
    IDS_SHARE_ANSWER_REFUSED = 21,
    IDS_SHARE_ANSWER_METHOD = 22,
    IDS_SHARE_ANSWER_BAD_TARGET = 23,
    IDS_SHARE_ANSWER_TOO_LONG = 24,
    IDS_SHARE_ANSWER_HEADER_TOO_LARGE = 25,
    IDS_SHARE_ANSWER_FORM_TOO_LARGE = 26,
    IDS_SHARE_ANSWER_NO_FULL_RESOLUTION = 27,
    IDS_SHARE_ANSWER_WAIT = 28, // %d: the seconds to wait
    IDS_SHARE_ANSWER_NO_SESSION = 29,
};

// The language the pages are written in, as HTML names it.
constexpr const char* kSharePagesLanguage = "zh-Hant";

// The text of the id; empty for an unknown one.
const char* ShareServerString(UINT id);

#pragma once
// The photo-sharing strings and dialog templates, in the program's module "LumvexSharing".

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"

enum : UINT {
    // The waiting dialogs.
    IDD_SHARE_POST = 10000,
    IDC_SHARE_POST_WAIT = 10091,
    IDD_SHARE_START = 271,
    IDC_SHARE_START_RESTARTING = 4059,
    IDC_SHARE_START_STARTING = 4060,
    IDC_SHARE_START_STOPPING = 4061,

    // The share properties dialog, the wizard's panel and the set-password dialog.
    IDD_SHARE_PROPERTIES = 256,
    IDD_SHARE_PANEL = 270,
    IDD_SHARE_SET_PASSWORD = 253,
    IDC_SHARE_LOCATION = 3935,
    IDC_SHARE_NAME = 3936,
    IDC_SHARE_PAGE_TITLE = 3937,
    IDC_SHARE_PASSWORD = 3938,
    IDC_SHARE_PASSWORD_AGAIN = 3939,
    IDC_SHARE_RECURSIVE = 3940,
    IDC_SHARE_FULL_RESOLUTION = 3942,
    IDC_SHARE_SET_PASSWORD = 4036,
    IDC_SETPASS_NEW = 3927,
    IDC_SETPASS_AGAIN = 3928,

    IDS_SHARE_NO_DOMAINS = 10054,
    IDS_SHARE_RESTART_NOW = 10069,
    IDS_SHARE_NOT_STARTED = 10071,
    // The run states 0 .. 5, in order.
    IDS_SHARE_STATE_STARTING = 10103,
    IDS_SHARE_STATE_UNDETERMINED = 10108,
    IDS_SHARE_MAIL_SUBJECT_ANONYMOUS = 10109,
    IDS_SHARE_NOT_STOPPED = 10116,
    IDS_SHARE_START_NOW = 10117,
    IDS_SHARE_ONLY_DISK_FOLDERS = 10378,
    IDS_SHARE_CATALOGUE_MOVED = 10382,
    // The mail of a share: the subject with the account's name ("%s"), the invitation before
    // the address and the closing paragraph.
    IDS_SHARE_MAIL_SUBJECT = 10398,
    IDS_SHARE_MAIL_INVITATION = 10399,
    IDS_SHARE_MAIL_CLOSING = 10400,
    IDS_SHARE_PORT_IN_USE = 10407,

    // Ours: the system kept the account password in the settings tree and had no such message.
    IDS_SHARE_PASSWORD_NOT_REMEMBERED = 10900,
};

HINSTANCE SharingInstance();
// The text of a string id; empty when there is none.
const char* SharingString(UINT id);

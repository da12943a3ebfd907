#pragma once
// The catalogue's status codes that the shared records return. The catalogue layers use
// the same numbering for the rest of their codes.

enum DBStatus : int {
    DB_STATUS_SUCCESS = 1013,
    DB_STATUS_BAD_ARGUMENT = 1030,
    // An edit found that the stored row changed since the record was read.
    DB_STATUS_ROW_CHANGED = 1031,
};

#pragma once
// The catalogue's status codes that the shared records and the catalogue layers return.
// 1013 is success; every other code is a failure unless a caller treats it otherwise.

enum DBStatus : int {
    DB_STATUS_SUCCESS = 1013,
    // A file call failed; the connection keeps the system's error and its text.
    DB_STATUS_FILE_ERROR = 1014,
    // The xBase engine reported an error; the connection keeps its code and text.
    DB_STATUS_ENGINE_ERROR = 1015,
    DB_STATUS_ALREADY_EXISTS = 1016,
    DB_STATUS_NOT_FOUND = 1017,
    DB_STATUS_TABLE_MISSING = 1024,
    DB_STATUS_DUPLICATE_KEY = 1025,
    DB_STATUS_LOCKED = 1027,
    DB_STATUS_BAD_ARGUMENT = 1030,
    // An edit found that the stored row changed since the record was read.
    DB_STATUS_ROW_CHANGED = 1031,
    DB_STATUS_TERMINATED = 1039,
    DB_STATUS_NOT_SUPPORTED = 1042,
    DB_STATUS_DATE_OUT_OF_RANGE = 1053,
    DB_STATUS_REPAIR_FAILED = 1054,
    DB_STATUS_FILE_MISSING = 1055,
    DB_STATUS_FILE_BUSY = 1056,
    DB_STATUS_REFERENCE_MISSING = 1057,
    DB_STATUS_CANCELLED = 1059,
    // A merged record was left out because a record it refers to was left out.
    DB_STATUS_RECORD_DROPPED = 1062,
};

#pragma once
// The catalogue's status codes that the shared records and the catalogue layers return.
// 1013 is success; every other code is a failure unless a caller treats it otherwise (1016 and
// 1017 are often absorbed by callers). The catalogue service answers its clients 513 where the
// layers below it answered success.

enum DBStatus : int {
    DB_STATUS_SUCCESS = 1013,
    // A file call failed; the connection keeps the system's error and its text.
    DB_STATUS_FILE_ERROR = 1014,
    // The xBase engine reported an error; the connection keeps its code and text. The service
    // drops a connection that answered it.
    DB_STATUS_ENGINE_ERROR = 1015,
    DB_STATUS_ALREADY_EXISTS = 1016,
    DB_STATUS_NOT_FOUND = 1017,
    // Children, members or referring records keep the object: nothing was deleted.
    DB_STATUS_IN_USE = 1018,
    // The catalogue or its folder does not exist.
    DB_STATUS_NO_CATALOGUE = 1019,
    // The catalogue path names a file, not a folder.
    DB_STATUS_PATH_IS_FILE = 1021,
    DB_STATUS_VERSION_OLDER = 1022,
    DB_STATUS_VERSION_NEWER = 1023,
    DB_STATUS_TABLE_MISSING = 1024,
    DB_STATUS_DUPLICATE_KEY = 1025,
    // The target folder or file type of an asset edit or move does not exist.
    DB_STATUS_TARGET_MISSING = 1026,
    DB_STATUS_LOCKED = 1027,
    DB_STATUS_BAD_ARGUMENT = 1030,
    // An edit found that the stored row changed since the record was read.
    DB_STATUS_ROW_CHANGED = 1031,
    // The operation needs an exclusive connection.
    DB_STATUS_NEEDS_EXCLUSIVE = 1033,
    // The operation needs a connection opened for the version upgrade.
    DB_STATUS_NEEDS_UPGRADE_MODE = 1034,
    // The catalogue object has no engine instance.
    DB_STATUS_NO_ENGINE = 1036,
    // The catalogue exists and overwriting it was not asked for.
    DB_STATUS_CATALOGUE_EXISTS = 1037,
    DB_STATUS_NO_INTERFACE = 1038,
    DB_STATUS_TERMINATED = 1039,
    // A search criterion is malformed.
    DB_STATUS_BAD_CRITERION = 1040,
    DB_STATUS_NOT_SUPPORTED = 1042,
    // The date field of a date query is not indexed.
    DB_STATUS_DATE_NOT_INDEXED = 1043,
    DB_STATUS_BATCH_OPEN = 1044,
    // A user field's size exceeds the limit of its type.
    DB_STATUS_FIELD_TOO_LARGE = 1045,
    // The move-work table (also the backup work table) is not available on the connection.
    DB_STATUS_NO_MOVE_TABLE = 1046,
    // Nothing to back up, or the backup run, its disc span or the folder cannot be found or read.
    DB_STATUS_NOTHING_TO_BACK_UP = 1047,
    // A location cannot be split into its root part and its folder part.
    DB_STATUS_BAD_LOCATION = 1048,
    // The import file does not exist or does not belong to this catalogue's version.
    DB_STATUS_BAD_IMPORT_FILE = 1052,
    DB_STATUS_DATE_OUT_OF_RANGE = 1053,
    DB_STATUS_REPAIR_FAILED = 1054,
    DB_STATUS_FILE_MISSING = 1055,
    DB_STATUS_FILE_BUSY = 1056,
    DB_STATUS_REFERENCE_MISSING = 1057,
    // A record refers to a parent that does not exist, or a share definition is of the other
    // kind or used by nothing.
    DB_STATUS_PARENT_MISSING = 1058,
    DB_STATUS_CANCELLED = 1059,
    // The connection is read-only and the operation writes.
    DB_STATUS_READ_ONLY = 1060,
    // A table file of the catalogue is in use by another process.
    DB_STATUS_CATALOGUE_BUSY = 1061,
    // A merged record was left out because a record it refers to was left out.
    DB_STATUS_RECORD_DROPPED = 1062,
    // The catalogue to take records from is a disc catalogue.
    DB_STATUS_DISC_CATALOGUE = 1063,
};

// What the catalogue service answers for success, and the final status of a job that succeeded.
constexpr int DB_SERVICE_SUCCESS = 513;

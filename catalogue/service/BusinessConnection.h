#pragma once
// The business layer's catalogue connection (CDBConnection) as the service's connection: the
// connection modes, catalogue creation and batches pass straight through, and each area the
// business layer offers answers through its interface object. A call the business layer does not
// offer yet answers DB_STATUS_NOT_SUPPORTED, and an area of which it offers nothing has no
// interface object (the request then answers 512, as for a connection without interfaces).
//
// The connection keeps the folder it was asked to connect to even when the folder holds no
// catalogue yet, so that the service can create one there through the same connection.
//
// Threads: as ServiceConnection.

#include "catalogue/service/ServiceConnection.h"

// Makes connections over the business layer.
ConnectionFactory BusinessConnectionFactory();

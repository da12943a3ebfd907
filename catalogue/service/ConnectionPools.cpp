#include "catalogue/service/ConnectionManager.h"

#include "core/DBStatus.h"
#include "platform/base/Debug.h"

#include <string>

// ---- CConnectionPool --------------------------------------------------------------------------

int CConnectionPool::GetNewConnection(ServiceConnection** connection, const std::string& path, int connectType)
{
    *connection = nullptr;
    if (count >= maximum)
        return CONNECTION_POOL_FULL;
    std::unique_ptr<ServiceConnection> made = *factory_ ? (*factory_)() : nullptr;
    if (!made) {
        OutputDebugString("CConnectionPool GetNewConnection fail 3\r\n");
        return CONNECTION_NOT_MADE;
    }
    const int code = made->Connect(path.c_str(), connectType);
    if (code != DB_STATUS_SUCCESS && code != DB_STATUS_NO_CATALOGUE)
        return code;
    ++count;
    *connection = made.release();
    return code == DB_STATUS_SUCCESS ? CONNECTION_SUCCESS : code;
}

int CConnectionPool::ReleaseConnection(ServiceConnection* connection)
{
    if (!connection || count == 0) {
        OutputDebugString("CConnectionPool ReleaseConnection fail 1\r\n");
        return 0;
    }
    delete connection;
    --count;
    return 1;
}

// ---- CIdleConnectionPool ----------------------------------------------------------------------

bool CIdleConnectionPool::AddConnection(IdleConnectionNode* catalog, ServiceConnection* connection)
{
    if (!connection)
        return false;
    auto* node = new (std::nothrow) IdleConnectionNode;
    if (!node)
        return false;
    node->connection = connection;
    node->catalogPrevious = catalog->catalogPrevious;
    node->catalogNext = catalog;
    catalog->catalogPrevious->catalogNext = node;
    catalog->catalogPrevious = node;
    node->previous = tail_;
    if (tail_)
        tail_->next = node;
    else
        head_ = node;
    tail_ = node;
    ++size_;
    return true;
}

void CIdleConnectionPool::Unlink(IdleConnectionNode* node)
{
    node->catalogPrevious->catalogNext = node->catalogNext;
    node->catalogNext->catalogPrevious = node->catalogPrevious;
    node->catalogPrevious = node->catalogNext = node;
    (node->previous ? node->previous->next : head_) = node->next;
    (node->next ? node->next->previous : tail_) = node->previous;
    node->previous = node->next = nullptr;
    --size_;
}

ServiceConnection* CIdleConnectionPool::DelCollectionQHead(IdleConnectionNode* catalog)
{
    IdleConnectionNode* first = catalog->catalogNext;
    if (!first) {
        OutputDebugString("***************CIdleConnectionPool::DelCollectionQHead-1\r\n");
        return nullptr;
    }
    if (first == catalog)
        return nullptr;
    Unlink(first);
    ServiceConnection* connection = first->connection;
    first->connection = nullptr;
    delete first;
    return connection;
}

ServiceConnection* CIdleConnectionPool::RemoveOldest()
{
    IdleConnectionNode* oldest = head_;
    if (!oldest)
        return nullptr;
    Unlink(oldest);
    ServiceConnection* connection = oldest->connection;
    oldest->connection = nullptr;
    delete oldest;
    return connection;
}

std::vector<ServiceConnection*> CIdleConnectionPool::DetachDatabaseList(IdleConnectionNode* catalog)
{
    std::vector<ServiceConnection*> connections;
    while (ServiceConnection* connection = DelCollectionQHead(catalog))
        connections.push_back(connection);
    return connections;
}

void CIdleConnectionPool::RemoveAll()
{
    while (head_) {
        IdleConnectionNode* node = head_;
        Unlink(node);
        delete node;
    }
}

void CIdleConnectionPool::Dump()
{
    std::string text = "idle queue size " + std::to_string(size_) + "\r\n";
    if (head_) {
        text += "idle queue entries: ";
        for (IdleConnectionNode* node = head_; node; node = node->next)
            text += node->connection->GetDBPath() + ", ";
        text += "\r\n";
    }
    OutputDebugString(text.c_str());
}

// ---- DatabaseGate -----------------------------------------------------------------------------

void DatabaseGate::EnterShared()
{
    countLock_.Lock();
    if (sharedCount_++ == 0) {
        countLock_.Unlock();
        room_.Lock();
        countLock_.Lock();
    }
    countLock_.Unlock();
}

void DatabaseGate::LeaveShared()
{
    countLock_.Lock();
    if (--sharedCount_ == 0)
        room_.Unlock();
    countLock_.Unlock();
}

void DatabaseGate::EnterExclusive()
{
    room_.Lock();
    countLock_.Lock();
}

void DatabaseGate::LeaveExclusive()
{
    countLock_.Unlock();
    room_.Unlock();
}

#include "core/Locks.h"

#include <new>

bool PointerList::AddTail(void* item)
{
    Node* node = new (std::nothrow) Node{item, tail_, nullptr};
    if (!node)
        return false;
    if (tail_)
        tail_->next = node;
    else
        head_ = node;
    tail_ = node;
    ++count_;
    return true;
}

bool PointerList::AddHead(void* item)
{
    Node* node = new (std::nothrow) Node{item, nullptr, head_};
    if (!node)
        return false;
    if (head_)
        head_->previous = node;
    else
        tail_ = node;
    head_ = node;
    ++count_;
    return true;
}

void* PointerList::RemoveHead()
{
    if (!head_)
        return nullptr;
    void* item = head_->item;
    RemoveNode(head_);
    return item;
}

void* PointerList::RemoveTail()
{
    if (!tail_)
        return nullptr;
    void* item = tail_->item;
    RemoveNode(tail_);
    return item;
}

bool PointerList::RemoveItem(void* item)
{
    for (Node* node = head_; node; node = node->next) {
        if (node->item == item)
            return RemoveNode(node);
    }
    return false;
}

bool PointerList::RemoveNode(Node* node)
{
    if (!node)
        return false;
    if (node->previous)
        node->previous->next = node->next;
    else
        head_ = node->next;
    if (node->next)
        node->next->previous = node->previous;
    else
        tail_ = node->previous;
    delete node;
    --count_;
    return true;
}

void PointerList::RemoveAll()
{
    while (tail_) {
        Node* previous = tail_->previous;
        delete tail_;
        tail_ = previous;
    }
    head_ = nullptr;
    count_ = 0;
}

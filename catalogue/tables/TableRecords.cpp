#include "catalogue/tables/TableRecords.h"

#include <algorithm>
#include <set>

CDBConfigRec::CDBConfigRec()
{
    backupDate.SetToNow();
}

bool FieldRecNameIndex::Insert(const std::string& name, CDBFieldSetFieldRec* record)
{
    auto it = byName_.find(name);
    if (it != byName_.end() && it->second)
        return false;
    byName_[name] = record;
    order_.push_back(record);
    return true;
}

void FieldRecNameIndex::Remove(const std::string& name)
{
    auto it = byName_.find(name);
    if (it == byName_.end())
        return;
    auto placed = std::find(order_.rbegin(), order_.rend(), it->second);
    if (placed != order_.rend())
        order_.erase(std::next(placed).base());
    byName_.erase(it);
}

void FieldRecNameIndex::Clear()
{
    if (owning_) {
        // A record mapped under two names is still deleted once.
        std::set<CDBFieldSetFieldRec*> records;
        for (const auto& [name, record] : byName_)
            records.insert(record);
        for (CDBFieldSetFieldRec* record : records)
            delete record;
    }
    order_.clear();
    byName_.clear();
}

CDBFieldSetFieldRec* FieldRecNameIndex::Find(const std::string& name) const
{
    auto it = byName_.find(name);
    return it == byName_.end() ? nullptr : it->second;
}

bool FieldSetFieldCache::Add(const std::string& name, CDBFieldSetFieldRec* record)
{
    if (!record || !Insert(name, record))
        return false;
    if (byId_.Add(record->fieldId, record))
        return true;
    // The caller frees a refused record: the name must not keep it.
    Remove(name);
    return false;
}

void FieldSetFieldCache::Clear()
{
    byId_.RemoveAll();
    FieldRecNameIndex::Clear();
}

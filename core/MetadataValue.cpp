#include "core/MetadataValue.h"

#include <algorithm>

bool MetadataValue::Fits(std::initializer_list<std::int32_t> types) const
{
    return valid_ && field_ && std::find(types.begin(), types.end(), field_->dataType) != types.end();
}

bool MetadataValue::Take(const MetadataField* field, std::initializer_list<std::int32_t> types)
{
    if (!field || std::find(types.begin(), types.end(), field->dataType) == types.end())
        return false;
    field_ = field;
    valid_ = true;
    return true;
}

namespace {

template <class T, class Payload> bool Copy(const Payload& payload, T* out)
{
    const T* held = std::get_if<T>(&payload);
    if (!held)
        return false;
    *out = *held;
    return true;
}

} // namespace

bool MetadataValue::GetInteger(std::int32_t* out) const
{
    return Fits({0, 3}) && Copy(payload_, out);
}

bool MetadataValue::GetDouble(double* out) const
{
    if (!Fits({2, 10}))
        return false;
    if (const Rational* rational = std::get_if<Rational>(&payload_)) {
        if (rational->denominator == 0)
            return false;
        *out = static_cast<double>(rational->numerator) / rational->denominator;
        return true;
    }
    return Copy(payload_, out);
}

bool MetadataValue::GetDateTime(FILETIME* out) const
{
    return Fits({4}) && Copy(payload_, out);
}

bool MetadataValue::GetText(std::string* out) const
{
    return Fits({5, 6}) && Copy(payload_, out);
}

bool MetadataValue::GetBuffer(LookupItemList* out) const
{
    if (Fits({8, 9}) && Copy(payload_, out))
        return true;
    out->clear();
    return false;
}

bool MetadataValue::GetRational(Rational* out) const
{
    return Fits({10}) && Copy(payload_, out);
}

bool MetadataValue::SetInteger(std::int32_t value, const MetadataField* field)
{
    if (!Take(field, {0, 3}))
        return false;
    payload_ = value;
    return true;
}

bool MetadataValue::SetDouble(double value, const MetadataField* field)
{
    if (!Take(field, {2}))
        return false;
    payload_ = value;
    return true;
}

bool MetadataValue::SetDateTime(const FILETIME& value, const MetadataField* field)
{
    if (!Take(field, {4}))
        return false;
    payload_ = value;
    return true;
}

bool MetadataValue::SetText(const std::string& value, const MetadataField* field)
{
    if (!Take(field, {5, 6}))
        return false;
    payload_ = value;
    return true;
}

bool MetadataValue::SetBuffer(const LookupItemList& value, const MetadataField* field)
{
    if (!Take(field, {8, 9}))
        return false;
    payload_ = value;
    return true;
}

bool MetadataValue::SetRational(const Rational& value, const MetadataField* field)
{
    if (!Take(field, {10}))
        return false;
    payload_ = value;
    return true;
}

bool MetadataValue::SetFromLookupText(const std::string& text, const MetadataField* field)
{
    if (!field)
        return false;
    CDBLookupListItemRec item;
    if (const CDBLookupListItemRec* known = field->FindLookupItemByText(text)) {
        item = *known;
    } else {
        // Not an item of the list yet: it has no id. The list's own id here would be stored as
        // an item id and name whatever item of the catalogue has that id.
        item.key = text;
    }
    field_ = field;
    valid_ = true;
    payload_ = LookupItemList{item};
    return true;
}

bool MetadataValue::SetFromLookupItemID(std::int64_t itemId, const MetadataField* field)
{
    if (!field)
        return false;
    CDBLookupListItemRec item;
    if (const CDBLookupListItemRec* known = field->FindLookupItemById(itemId))
        item = *known;
    else
        item.itemId = itemId;
    field_ = field;
    valid_ = true;
    payload_ = LookupItemList{item};
    return true;
}

// ---- MetadataField

void MetadataField::SetType(std::int32_t type)
{
    dataType = type;
    if (type == 4)
        editorKind = 1;
    if (type == 5 || type == 6)
        textLimit = 80;
}

void MetadataField::SetLookupListID(std::int64_t id)
{
    lookupListId = id;
    if (dataType == 8)
        lookupItems = std::make_unique<CollectionClass<CDBLookupListItemRec>>(true);
}

const CDBLookupListItemRec* MetadataField::FindLookupItemByText(const std::string& text) const
{
    if (dataType != 8 || !lookupItems)
        return nullptr;
    for (std::int32_t i = 0; i < lookupItems->GetCount(); ++i) {
        const CDBLookupListItemRec* item = lookupItems->GetAt(i);
        if (item->key == text)
            return item;
    }
    return nullptr;
}

const CDBLookupListItemRec* MetadataField::FindLookupItemById(std::int64_t id) const
{
    if (dataType != 8 || !lookupItems)
        return nullptr;
    return lookupItems->Find(id);
}

#include "browser/trees/CategoryDrop.h"

#include "model/EntryClipboard.h"

#include <QMimeData>

bool ReadCategoryDrop(const QMimeData* data, std::int64_t* id)
{
    if (!data || !data->hasFormat(QString::fromLatin1(kCategoryDropMime)))
        return false;
    // The record is exactly one 64-bit id; anything else is not ours to read.
    const QByteArray bytes = data->data(QString::fromLatin1(kCategoryDropMime));
    if (bytes.size() != 8)
        return false;
    std::uint64_t value = 0;
    for (int i = 7; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[i]);
    *id = static_cast<std::int64_t>(value);
    return true;
}

QMimeData* MakeCategoryDrop(std::int64_t id, bool move)
{
    QByteArray bytes(8, '\0');
    auto value = static_cast<std::uint64_t>(id);
    for (int i = 0; i < 8; ++i, value >>= 8)
        bytes[i] = static_cast<char>(value & 0xFF);
    auto* data = new QMimeData;
    data->setData(QString::fromLatin1(kCategoryDropMime), bytes);
    // The copy-or-cut mark, in the form the file clipboard uses.
    data->setData(QString::fromLatin1(kKdeCutSelectionMime), move ? "1" : "0");
    return data;
}

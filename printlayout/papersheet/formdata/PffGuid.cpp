#include "printlayout/papersheet/formdata/PffGuid.h"

#include <QByteArray>
#include <QUuid>

#include <algorithm>

bool PffGuid::IsZero() const
{
    return std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b == 0; });
}

namespace {

PffGuid FromUuid(const QUuid& uuid)
{
    PffGuid id;
    const QByteArray raw = uuid.toRfc4122();
    std::copy_n(reinterpret_cast<const std::uint8_t*>(raw.constData()), id.bytes.size(), id.bytes.begin());
    return id;
}

} // namespace

PffGuid PffNewGuid()
{
    return FromUuid(QUuid::createUuid());
}

std::string PffGuidToString(const PffGuid& id)
{
    const QByteArray raw(reinterpret_cast<const char*>(id.bytes.data()), static_cast<qsizetype>(id.bytes.size()));
    return QUuid::fromRfc4122(raw).toString(QUuid::WithoutBraces).toStdString();
}

PffGuid PffGuidFromString(std::string_view text)
{
    return FromUuid(QUuid::fromString(QLatin1StringView(text.data(), static_cast<qsizetype>(text.size()))));
}

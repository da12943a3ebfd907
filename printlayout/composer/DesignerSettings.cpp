#include "printlayout/composer/DesignerSettings.h"

#include "printlayout/composer/ComposerSettings.h"

#include <QtEndian>

#include <cstring>
#include <vector>

namespace {

using Bytes = std::vector<unsigned char>;

bool Read(const char* name, Bytes* bytes)
{
    return ReadRegistryBytes(HKEY_CURRENT_USER, kDesignerKey, name, bytes);
}

void Write(const char* name, DWORD type, const void* data, std::size_t size)
{
    WriteRegistryBytes(HKEY_CURRENT_USER, kDesignerKey, name, type, data, size);
}

// Values of another size are still taken, as far as they reach.
void ReadInt(const char* name, int& value)
{
    Bytes bytes;
    if (!Read(name, &bytes) || bytes.empty())
        return;
    unsigned char raw[4] = {};
    std::memcpy(raw, bytes.data(), std::min<std::size_t>(4, bytes.size()));
    value = qFromLittleEndian<std::int32_t>(raw);
}

void WriteInt(const char* name, DWORD type, int value)
{
    unsigned char raw[4];
    qToLittleEndian<std::int32_t>(value, raw);
    Write(name, type, raw, sizeof raw);
}

// COLORREF: red in the low byte.
void ReadColour(const char* name, QColor& colour)
{
    int value = -1;
    ReadInt(name, value);
    if (value != -1)
        colour = QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

void WriteColour(const char* name, const QColor& colour)
{
    WriteInt(name, REG_BINARY, colour.red() | (colour.green() << 8) | (colour.blue() << 16));
}

// The grid step: width and height as doubles, then the unit, 24 bytes.
void ReadGrid(CPageDim& grid)
{
    Bytes bytes;
    if (!Read("GridDim", &bytes) || bytes.size() != 24)
        return;
    grid = CPageDim(qFromLittleEndian<double>(bytes.data()), qFromLittleEndian<double>(bytes.data() + 8),
                    qFromLittleEndian<std::int32_t>(bytes.data() + 16));
}

void WriteGrid(const CPageDim& grid)
{
    unsigned char raw[24] = {};
    qToLittleEndian<double>(grid.GetWidth(), raw);
    qToLittleEndian<double>(grid.GetHeight(), raw + 8);
    qToLittleEndian<std::int32_t>(grid.GetUnitType(), raw + 16);
    Write("GridDim", REG_BINARY, raw, sizeof raw);
}

} // namespace

void LoadDesignerSettings(CLayoutSettings& layout, FrameSettings& frame)
{
    ReadInt("UseGrid", layout.snapToGrid);
    ReadInt("GridVisible", layout.showGrid);
    ReadColour("GridColor", layout.gridColor);
    ReadGrid(layout.grid);
    ReadInt("ShowZOrder", frame.showZOrder);
    ReadInt("ShowRulers", layout.showRulers);
    ReadRegistryString(HKEY_CURRENT_USER, kDesignerKey, "CurrentPrinter", 261, &frame.currentPrinter);
    ReadInt("UseMargin", frame.useMargin);
    ReadInt("CustomMargin", frame.customMargin);
    ReadInt("ShowMargin", layout.showMargin);
    ReadColour("MarginColor", layout.marginColor);
    ReadInt("Large Icons", frame.largeIcons);
    Bytes labels;
    if (Read("TB Labels", &labels) && labels.size() == 4)
        frame.labels = qFromLittleEndian<std::int32_t>(labels.data());
}

void SaveDesignerSettings(const CLayoutSettings& layout, const FrameSettings& frame)
{
    WriteInt("UseGrid", REG_BINARY, layout.snapToGrid);
    WriteInt("GridVisible", REG_BINARY, layout.showGrid);
    WriteColour("GridColor", layout.gridColor);
    WriteGrid(layout.grid);
    WriteInt("ShowZOrder", REG_BINARY, frame.showZOrder);
    WriteInt("ShowRulers", REG_BINARY, layout.showRulers);
    // Always the full 261 bytes, zero-padded.
    char printer[261] = {};
    std::strncpy(printer, frame.currentPrinter.c_str(), sizeof printer - 1);
    Write("CurrentPrinter", REG_SZ, printer, sizeof printer);
    WriteInt("UseMargin", REG_BINARY, frame.useMargin);
    WriteInt("ShowMargin", REG_BINARY, layout.showMargin);
    WriteColour("MarginColor", layout.marginColor);
    WriteInt("Large Icons", REG_DWORD, frame.largeIcons);
    WriteInt("TB Labels", REG_DWORD, frame.labels);
}

#include "photoeditor/Settings.h"

#include "core/RegKey.h"
#include "platform/ui/Application.h"

#include <QWidget>

#include <QFont>
#include <QGuiApplication>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <memory>
#include <vector>

namespace {

template <typename Record>
struct IntField {
    const char* name;
    int Record::*member;
};

#define PE_FIELD(record, name) IntField<record>{#name, &record::name}

// In the order the settings are written.
const IntField<ProgramOptions> kSavedOptions[] = {
    PE_FIELD(ProgramOptions, MainToolBarSize),   PE_FIELD(ProgramOptions, MainToolBarText),
    PE_FIELD(ProgramOptions, DrawToolBarSize),   PE_FIELD(ProgramOptions, DrawToolBarText),
    PE_FIELD(ProgramOptions, UndoActive),        PE_FIELD(ProgramOptions, UndoBufferSize),
    PE_FIELD(ProgramOptions, CompressUndoBuffer), PE_FIELD(ProgramOptions, SaveWindowState),
    PE_FIELD(ProgramOptions, NewImageZoom),      PE_FIELD(ProgramOptions, WindowColor),
    PE_FIELD(ProgramOptions, DrawTexturedBkgnd), PE_FIELD(ProgramOptions, GammaCorrect),
    PE_FIELD(ProgramOptions, UseLumvexGamma),    PE_FIELD(ProgramOptions, NewImageSizeCX),
    PE_FIELD(ProgramOptions, NewImageSizeCY),    PE_FIELD(ProgramOptions, WindowSizeCX),
    PE_FIELD(ProgramOptions, WindowSizeCY),      PE_FIELD(ProgramOptions, BrowserAutoHidden),
    PE_FIELD(ProgramOptions, EditPaneAutoHidden), PE_FIELD(ProgramOptions, AutoScanPSFolder),
    PE_FIELD(ProgramOptions, EmbedColorProfile), PE_FIELD(ProgramOptions, SaveDirOption),
};
const IntField<ProgramOptions> kReadOnlyOptions[] = {
    PE_FIELD(ProgramOptions, MainToolBarStyle),
    PE_FIELD(ProgramOptions, DrawToolBarStyle),
};

const IntField<ToolSettings> kToolFields[] = {
    PE_FIELD(ToolSettings, LineWidth),       PE_FIELD(ToolSettings, BlendMode),
    PE_FIELD(ToolSettings, MagicWandThreshold), PE_FIELD(ToolSettings, FloodFillThreshold),
    PE_FIELD(ToolSettings, Opacity),         PE_FIELD(ToolSettings, AirbrushWidth),
    PE_FIELD(ToolSettings, AirbrushFreq),    PE_FIELD(ToolSettings, RedeyeType),
    PE_FIELD(ToolSettings, MagicWandType),   PE_FIELD(ToolSettings, BSNibWidth),
    PE_FIELD(ToolSettings, BSStrength),      PE_FIELD(ToolSettings, ControlPoints),
    PE_FIELD(ToolSettings, Filled),          PE_FIELD(ToolSettings, AdditiveBlending),
    PE_FIELD(ToolSettings, ForegroundColor), PE_FIELD(ToolSettings, BackgroundColor),
    PE_FIELD(ToolSettings, CustomRedeyeColor), PE_FIELD(ToolSettings, EndCapStyle),
    PE_FIELD(ToolSettings, FeatherRadius),   PE_FIELD(ToolSettings, RedeyeAmount),
    PE_FIELD(ToolSettings, RoundedCorners),  PE_FIELD(ToolSettings, LineEndStyle),
    PE_FIELD(ToolSettings, TextPointSize),   PE_FIELD(ToolSettings, TextBold),
    PE_FIELD(ToolSettings, TextItalic),      PE_FIELD(ToolSettings, TextUnderline),
    PE_FIELD(ToolSettings, TextJustify),
};

#undef PE_FIELD

std::string SectionPath(const std::string& section)
{
    return std::string(kPhotoEditorSettingsPath) + "\\" + section;
}

std::string TableSection(int index)
{
    return "DrawingTools" + std::to_string(index);
}

int ReadInt(RegKey& key, const char* name, int defaultValue)
{
    return static_cast<int>(key.ReadDword(name, static_cast<DWORD>(defaultValue)));
}

std::string ReadText(RegKey& key, const char* name)
{
    std::unique_ptr<char[]> text(key.ReadString(name));
    return text ? std::string(text.get()) : std::string();
}

// Takes a binary value only when it has exactly the size of the destination.
bool ReadExact(RegKey& key, const char* name, void* data, DWORD size)
{
    DWORD got = 0;
    std::unique_ptr<BYTE[]> value(key.ReadValueAlloc(name, &got));
    if (!value || got != size)
        return false;
    std::memcpy(data, value.get(), size);
    return true;
}

void ReadTools(const std::string& section, ToolSettings& tools)
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, SectionPath(section).c_str());
    for (const auto& field : kToolFields)
        tools.*field.member = ReadInt(key, field.name, tools.*field.member);
    tools.TextContent = ReadText(key, "TextContent");
    tools.TextFaceName = ReadText(key, "TextFaceName");
}

// Every window saves all its records when it closes; writing only the values that differ
// keeps a close from rewriting hundreds of values that are already there.
void WriteIntIfChanged(RegKey& key, const char* name, int value)
{
    DWORD type = 0;
    DWORD size = 0;
    if (key.QueryValue(name, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_DWORD &&
        ReadInt(key, name, ~value) == value)
        return;
    key.WriteDword(name, static_cast<DWORD>(value));
}

// A tool section holds the record's values alone (and the custom colours in "DrawingTools"):
// it is written as one change, so a window that closes writes 26 sections, not 800 values.
void WriteTools(const std::string& section, const ToolSettings& tools, const SharedToolSettings* colours = nullptr)
{
    constexpr std::size_t kCount = std::size(kToolFields);
    DWORD numbers[kCount];
    std::vector<RegValueEntry> values;
    for (std::size_t i = 0; i < kCount; ++i) {
        numbers[i] = static_cast<DWORD>(tools.*kToolFields[i].member);
        values.push_back({kToolFields[i].name, REG_DWORD, reinterpret_cast<const BYTE*>(&numbers[i]), sizeof(DWORD)});
    }
    values.push_back({"TextContent", REG_SZ, reinterpret_cast<const BYTE*>(tools.TextContent.c_str()),
                      static_cast<DWORD>(tools.TextContent.size() + 1)});
    values.push_back({"TextFaceName", REG_SZ, reinterpret_cast<const BYTE*>(tools.TextFaceName.c_str()),
                      static_cast<DWORD>(tools.TextFaceName.size() + 1)});
    if (colours)
        values.push_back({"CustomColors", REG_BINARY, reinterpret_cast<const BYTE*>(colours->customColors.data()),
                          static_cast<DWORD>(sizeof colours->customColors)});
    RegReplaceKeyValues(HKEY_CURRENT_USER, SectionPath(section).c_str(), values.data(),
                        static_cast<DWORD>(values.size()));
}

void ReadOptions(ProgramOptions& options)
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, SectionPath("ProgramOptions").c_str());
    for (const auto& field : kSavedOptions)
        options.*field.member = ReadInt(key, field.name, options.*field.member);
    for (const auto& field : kReadOnlyOptions)
        options.*field.member = ReadInt(key, field.name, options.*field.member);
    ReadExact(key, "GammaValue", &options.GammaValue, sizeof options.GammaValue);
}

void WriteOptions(const ProgramOptions& options)
{
    RegKey key;
    key.Open(HKEY_CURRENT_USER, SectionPath("ProgramOptions").c_str());
    for (const auto& field : kSavedOptions)
        WriteIntIfChanged(key, field.name, options.*field.member);
    key.WriteBinary("GammaValue", &options.GammaValue, sizeof options.GammaValue);
}

void ReadCurrentTools(ToolSettings& current, SharedToolSettings& shared)
{
    {
        RegKey key;
        key.Open(HKEY_CURRENT_USER, SectionPath("DrawingTools").c_str());
        ToolSettings& feather = shared.table[kFeatherOptionsRecord];
        feather.FeatherRadius = ReadInt(key, "FeatherRadius", current.FeatherRadius);
        ReadExact(key, "CustomColors", shared.customColors.data(), sizeof shared.customColors);
    }
    ReadTools("DrawingTools", current);
}

} // namespace

ProgramOptions::ProgramOptions(int workAreaWidth) : MainToolBarSize(workAreaWidth > 800 ? 1 : 0) {}

ToolSettings::ToolSettings()
{
    if (!QGuiApplication::instance())
        return;
    const QFont font = QGuiApplication::font();
    TextFaceName = font.family().toStdString();
    TextPointSize = font.pointSize() > 0 ? -font.pointSize() : 0;
}

SharedToolSettings& ProcessToolSettings()
{
    static SharedToolSettings shared;
    return shared;
}

void ClampToolSettings(ToolSettings& settings)
{
    settings.RoundedCorners = std::clamp(settings.RoundedCorners, 0, 50);
    for (int ToolSettings::*percent : {&ToolSettings::LineWidth, &ToolSettings::AirbrushWidth,
                                       &ToolSettings::AirbrushFreq, &ToolSettings::BSStrength,
                                       &ToolSettings::BSNibWidth})
        settings.*percent = std::clamp(settings.*percent, 1, 100);
    settings.MagicWandThreshold = std::clamp(settings.MagicWandThreshold, 1, 255);
    settings.FloodFillThreshold = std::clamp(settings.FloodFillThreshold, 1, 255);
    settings.Opacity = std::clamp(settings.Opacity, 0, 100);
}

bool LoadSettings(ProgramOptions& options, ToolSettings& current, SharedToolSettings& shared)
{
    {
        RegKey version;
        version.Open(HKEY_CURRENT_USER, SectionPath("Version").c_str());
        if (ReadInt(version, "VersionInfo", 0) != kSettingsVersion)
            return false;
    }
    ReadOptions(options);
    for (int i = 0; i < kToolSettingsRecords; ++i) {
        ReadTools(TableSection(i), shared.table[i]);
        ClampToolSettings(shared.table[i]);
    }
    ReadCurrentTools(current, shared);
    ClampToolSettings(current);
    return true;
}

void SaveSettings(const ProgramOptions& options, const ToolSettings& current, const SharedToolSettings& shared)
{
    {
        RegKey version;
        version.Open(HKEY_CURRENT_USER, SectionPath("Version").c_str());
        version.WriteDword("VersionInfo", kSettingsVersion);
    }
    for (int i = 0; i < kToolSettingsRecords; ++i)
        WriteTools(TableSection(i), shared.table[i]);
    WriteTools("DrawingTools", current, &shared);
    WriteOptions(options);
}

bool IsWarningEnabled(const char* name)
{
    const Application* app = Application::Instance();
    return !app || app->GetProfileInt(kWarningSection, name, 1) != 0;
}

void SetWarningEnabled(const char* name, bool warn)
{
    if (Application* app = Application::Instance())
        app->WriteProfileInt(kWarningSection, name, warn ? 1 : 0);
}

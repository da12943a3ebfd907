#include "photoeditor/frame/CommandStates.h"

#include "imaging/Dib.h"
#include "photoeditor/Utilities.h"
#include "photoeditor/frame/EditorResources.h"

namespace {

// Who may use a command: H a picture is open; P plain (open and not deep); F free (plain and no
// editing page open); or the formats listed.
enum Need : char { kOpen = 'H', kPlain = 'P', kFree = 'F', kFormats = 'L' };

struct ToolRule {
    UINT command;
    int kind;
    Need need;
    int formats[2];
};

constexpr ToolRule kToolRules[] = {
    {1083, 1, kOpen, {}},
    {1084, 2, kFree, {}},
    {1176, 2, kFree, {}},
    {1049, 3, kFree, {}},
    {1028, 4, kOpen, {}},
    {1070, 5, kPlain, {}},
    {1054, 6, kPlain, {}},
    {1017, 7, kPlain, {}},
    {1033, 8, kPlain, {}},
    {1040, 10, kPlain, {}},
    {1013, 11, kPlain, {}},
    {1038, 12, kPlain, {}},
    {1056, 13, kFree, {}},
    {1059, 14, kFree, {}},
    {1108, 15, kOpen, {}},
    {1057, 16, kFormats, {PF_RGB24, PF_RGB48}},
    {1016, 17, kFormats, {PF_RGB24}},
    {1090, 18, kFormats, {PF_RGB24}},
    {1111, 19, kFormats, {PF_RGB24}},
    {1148, 20, kOpen, {}},
    {1151, 21, kPlain, {}},
    {1150, 22, kFormats, {PF_RGB24}},
    {1071, 23, kFormats, {PF_RGB24}},
};

struct DepthRule {
    UINT command;
    int format;
};

constexpr DepthRule kDepthRules[] = {
    {1010, PF_GREY1},    {1005, PF_GREY4},  {1008, PF_GREY8}, {1009, PF_PALETTE1}, {1004, PF_PALETTE4},
    {1007, PF_PALETTE8}, {1046, PF_RGB555}, {1095, PF_RGB24}, {1178, PF_GREY16},   {1179, PF_RGB48},
};

// Adjustments and filters enabled by the picture's format alone.
struct FormatRule {
    UINT first;
    UINT last;
    int formats[3];
};

constexpr FormatRule kFormatRules[] = {
    {1012, 1012, {PF_RGB24}},
    {1015, 1015, {PF_RGB24}},
    {1078, 1078, {PF_RGB24}},
    {1199, 1199, {PF_RGB24}},
    {1203, 1203, {PF_RGB24}},
    {1216, 1246, {PF_RGB24}},
    {1123, 1123, {PF_RGB24, PF_GREY8}},
    {1024, 1025, {PF_RGB24, PF_RGB48}},
    {1053, 1053, {PF_RGB24, PF_RGB48}},
    {1200, 1200, {PF_RGB24, PF_RGB48}},
    {1334, 1334, {PF_RGB24, PF_RGB48}},
    {1089, 1089, {PF_RGB24, PF_RGB48, PF_GREY16}},
    {1127, 1127, {PF_GREY8, PF_RGB24, PF_RGB48}},
};

template <std::size_t N> bool OneOf(int format, const int (&formats)[N])
{
    for (int listed : formats)
        if (listed != 0 && listed == format)
            return true;
    return false;
}

bool IsDeep(const CommandStateInput& in)
{
    return in.pixelFormat == PF_RGB48 || in.pixelFormat == PF_GREY16;
}

CommandState Enabled(bool on)
{
    CommandState state;
    state.enabled = on;
    return state;
}

CommandState Checked(bool on, bool checked)
{
    CommandState state;
    state.enabled = on;
    state.check = checked ? 1 : 0;
    return state;
}

std::optional<CommandState> ToolState(UINT id, const CommandStateInput& in)
{
    for (const ToolRule& rule : kToolRules) {
        if (rule.command != id)
            continue;
        const bool open = in.picture && !in.busy;
        const bool plain = open && !IsDeep(in);
        bool on = open;
        if (rule.need == kPlain)
            on = plain;
        else if (rule.need == kFree)
            on = plain && !in.filterOpen;
        else if (rule.need == kFormats)
            on = open && OneOf(in.pixelFormat, rule.formats);
        bool checked = in.toolKind == rule.kind;
        // The two selection shapes share kind 2; the view's shape tells them apart.
        if (rule.kind == 2)
            checked = checked && (id == 1176) == in.ellipseShape;
        return Checked(on, checked);
    }
    return std::nullopt;
}

std::optional<CommandState> FormatState(UINT id, const CommandStateInput& in)
{
    for (const DepthRule& rule : kDepthRules)
        if (rule.command == id)
            return Checked(in.picture && !in.busy && !in.filterOpen, in.picture && in.pixelFormat == rule.format);
    for (const FormatRule& rule : kFormatRules)
        if (id >= rule.first && id <= rule.last)
            return Enabled(in.picture && !in.busy && OneOf(in.pixelFormat, rule.formats));
    return std::nullopt;
}

// Commands that only need the picture, or nothing at all.
std::optional<CommandState> SimpleState(UINT id, const CommandStateInput& in)
{
    switch (id) {
    case 1047:
    case 1062:
    case 1065:
    case 1073:
    case 1096:
    case 1115:
    case 1124:
    case 1184:
    case 2072:
    case 1011:
        return Enabled(true);
    case 1022:
        return Enabled(in.picture);
    // The commands that read or replace the picture wait for the worker's effect to land.
    case 1027:
    case 1080:
    case 1081:
    case 1082:
    case 1091:
    case 1110:
        return Enabled(in.picture && !in.busy);
    case 1020:
        return Enabled(in.picture && !in.busy && !IsDeep(in));
    case 1190:
        return Enabled(in.picture && !in.busy && in.bitsPerPixel == 24);
    case 1116:
        return Enabled(in.picture && !in.busy && in.bitsPerPixel == 24 && in.floating);
    case 1032:
        return Enabled(in.picture && !in.busy && (in.bitsPerPixel <= 8 || in.usedColours != 0));
    default:
        return std::nullopt;
    }
}

std::optional<CommandState> ViewAndPageState(UINT id, const CommandStateInput& in)
{
    switch (id) {
    case 1106:
        return Enabled(in.picture && in.zoomIndex < 33);
    case 1107:
        return Enabled(in.picture && in.zoomIndex > 0);
    case 1104:
        return Checked(in.picture, in.zoomIndex == 17);
    case 1105:
        return Checked(in.picture, in.zoomIndex != 17 && in.zoomFit);
    case 1121:
        return Checked(in.picture && in.pageCount > 1, in.picture && in.pageCount > 1 && in.pageBarVisible);
    // A page change while an effect runs would let the effect land on the page shown next.
    case 1185:
    case 1181:
        return Enabled(in.picture && !in.busy && in.page > 0);
    case 1182:
        return Enabled(in.picture && !in.busy && in.page < in.pageCount - 1);
    case 1183:
        return Enabled(in.picture && !in.busy && in.pageCount != in.page + 1);
    case 1248:
        return Enabled(in.firstWindow);
    default:
        return std::nullopt;
    }
}

std::optional<CommandState> EditState(UINT id, const CommandStateInput& in)
{
    const bool open = in.picture && !in.busy;
    switch (id) {
    case 1098:
        return Enabled(open && in.undoActive && !in.undoEmpty);
    case 1077:
        return Enabled(open && in.undoActive && !in.redoEmpty);
    case 1067:
    case 1068:
        return Enabled(!in.busy && in.clipboardHasPicture);
    case 1031:
    case 1087:
        return Enabled(open && in.selection);
    case 1048:
        return Enabled(open && in.selection && !in.floating);
    case 1085:
        return Enabled(open && !in.floating && !IsDeep(in));
    case 1086: {
        const bool selecting = in.toolKind == 2 || in.toolKind == 3 || in.toolKind == 13 || in.toolKind == 14;
        const bool on = open && selecting && in.selection;
        return Checked(on, on && in.floating);
    }
    default:
        return std::nullopt;
    }
}

} // namespace

std::optional<CommandState> EditorCommandState(UINT id, const CommandStateInput& in)
{
    if (id >= ID_PE_RECENT_FIRST && id <= ID_PE_RECENT_LAST)
        return Enabled(in.hasRecentList);
    for (auto rule : {ToolState, FormatState, SimpleState, ViewAndPageState, EditState})
        if (std::optional<CommandState> state = rule(id, in))
            return state;
    return std::nullopt;
}

namespace {

std::string FormatWithDescription(UINT textId, const std::string& description)
{
    std::string text = LoadTextWithTitle(EditorFrameResources(), textId, 256);
    const std::size_t at = text.find("%s");
    if (at != std::string::npos)
        text.replace(at, 2, description);
    return text;
}

} // namespace

std::string UndoMenuText(const std::string& description)
{
    return FormatWithDescription(IDS_PE_UNDO_MENU_TEXT, description);
}

std::string RedoMenuText(const std::string& description)
{
    return FormatWithDescription(IDS_PE_REDO_MENU_TEXT, description);
}

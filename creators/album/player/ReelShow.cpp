#include "creators/album/player/ReelShow.h"

#include "creators/album/PackageFile.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

namespace {

std::int32_t ReadInt(const std::string& bytes, std::size_t offset)
{
    std::uint32_t value = 0;
    for (int i = 3; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(bytes[offset + static_cast<std::size_t>(i)]);
    return static_cast<std::int32_t>(value);
}

void WriteInt(std::string* bytes, std::size_t offset, std::int32_t value)
{
    for (int i = 0; i < 4; ++i)
        (*bytes)[offset + static_cast<std::size_t>(i)] = static_cast<char>(static_cast<std::uint32_t>(value) >> (8 * i));
}

bool Flag(std::int32_t value)
{
    return value == 0 || value == 1;
}

bool InRange(std::int32_t value, std::int32_t low, std::int32_t high)
{
    return value >= low && value <= high;
}

// A COLORREF keeps its top byte 0.
bool Colour(std::int32_t value)
{
    return (static_cast<std::uint32_t>(value) >> 24) == 0;
}

bool ParseStyle(const std::string& bytes, std::size_t at, ReelTextStyle* style)
{
    const std::int32_t text = ReadInt(bytes, at), shown = ReadInt(bytes, at + 4), back = ReadInt(bytes, at + 8),
                       alignment = ReadInt(bytes, at + 12);
    if (!Colour(text) || !Flag(shown) || !Colour(back) || !InRange(alignment, 0, 2))
        return false;
    style->textColour = static_cast<COLORREF>(text);
    style->backgroundShown = shown;
    style->backgroundColour = static_cast<COLORREF>(back);
    style->alignment = alignment;
    std::memcpy(&style->font, bytes.data() + at + 16, sizeof(LOGFONT));
    // The face name is ended within its field whatever the file holds; a font of a silly size
    // is refused rather than drawn.
    style->font.lfFaceName[sizeof style->font.lfFaceName - 1] = 0;
    return InRange(style->font.lfHeight, -1000, 1000) && InRange(style->font.lfWeight, 0, 1000);
}

void FormatStyle(std::string* bytes, std::size_t at, const ReelTextStyle& style)
{
    WriteInt(bytes, at, static_cast<std::int32_t>(style.textColour));
    WriteInt(bytes, at + 4, style.backgroundShown);
    WriteInt(bytes, at + 8, static_cast<std::int32_t>(style.backgroundColour));
    WriteInt(bytes, at + 12, style.alignment);
    std::memcpy(bytes->data() + at + 16, &style.font, sizeof(LOGFONT));
}

std::string ItemName(PackageFile& package, int index)
{
    const std::int32_t length = package.GetItemName(index, nullptr, 0);
    std::string name(static_cast<std::size_t>(std::max(length, 0)), '\0');
    if (length > 0 && package.GetItemName(index, name.data(), length) != length)
        return {};
    return name;
}

// A name that is text: up to its first zero byte.
std::string TextName(PackageFile& package, int index)
{
    const std::string name = ItemName(package, index);
    return name.substr(0, name.find('\0'));
}

bool ItemBytes(PackageFile& package, int index, std::size_t expected, std::string* bytes)
{
    const std::int32_t size = package.ReadItem(index, nullptr, 0);
    if (size < 0 || static_cast<std::size_t>(size) != expected)
        return false;
    bytes->assign(expected, '\0');
    return package.ReadItem(index, bytes->data(), size) == size;
}

} // namespace

bool ParseGlobalProperties(const std::string& bytes, ReelGlobalProperties* p)
{
    if (bytes.size() < kReelPropertiesSize)
        return false;
    const auto at = [&](std::size_t offset) { return ReadInt(bytes, offset); };
    p->stretchSmall = at(0);
    p->stretchVideo = at(4);
    p->hideControls = at(8);
    p->repeat = at(12);
    p->order = at(16);
    p->displayTime = at(20);
    const std::int32_t background = at(24);
    p->transitionQuality = at(28);
    p->manualAdvance = at(32);
    p->screenSaver = at(36);
    p->backgroundAudio = at(268);
    p->background = static_cast<COLORREF>(background);
    const bool flags = Flag(p->stretchSmall) && Flag(p->stretchVideo) && Flag(p->hideControls) && Flag(p->repeat) &&
                       Flag(p->manualAdvance) && Flag(p->screenSaver);
    // A display time of a day is far past any show; a record that asks more is not the album's.
    return flags && InRange(p->order, 0, 2) && InRange(p->displayTime, 1, 86400000) && Colour(background) &&
           InRange(p->transitionQuality, 0, 25) && InRange(p->backgroundAudio, 0, 4) &&
           ParseStyle(bytes, 40, &p->header) && ParseStyle(bytes, 116, &p->footer) &&
           ParseStyle(bytes, 192, &p->caption);
}

std::string FormatGlobalProperties(const ReelGlobalProperties& p)
{
    std::string bytes(kReelPropertiesSize, '\0');
    const std::pair<std::size_t, std::int32_t> fields[] = {
        {0, p.stretchSmall}, {4, p.stretchVideo}, {8, p.hideControls}, {12, p.repeat},
        {16, p.order}, {20, p.displayTime}, {24, static_cast<std::int32_t>(p.background)},
        {28, p.transitionQuality}, {32, p.manualAdvance}, {36, p.screenSaver}, {268, p.backgroundAudio}};
    for (const auto& [offset, value] : fields)
        WriteInt(&bytes, offset, value);
    FormatStyle(&bytes, 40, p.header);
    FormatStyle(&bytes, 116, p.footer);
    FormatStyle(&bytes, 192, p.caption);
    return bytes;
}

bool ParsePictureName(const std::string& name, ReelSlide* slide)
{
    if (name.size() < 7 || name.back() != '\0' || std::count(name.begin() + 4, name.end(), '\0') != 3)
        return false;
    const std::int32_t transition = ReadInt(name, 0);
    if (!InRange(transition, kReelTransitionRandom, 11))
        return false;
    slide->transition = transition;
    const char* text = name.data() + 4;
    slide->header = text;
    text += slide->header.size() + 1;
    slide->footer = text;
    text += slide->footer.size() + 1;
    slide->caption = text;
    return true;
}

std::string FormatPictureName(int transition, const std::string& header, const std::string& footer,
                              const std::string& caption)
{
    std::string name(4, '\0');
    WriteInt(&name, 0, transition);
    for (const std::string* text : {&header, &footer, &caption}) {
        name += *text;
        name += '\0';
    }
    return name;
}

ReelLoadError LoadReelShow(PackageFile& package, ReelShow* show)
{
    *show = ReelShow{};
    const int count = package.GetItemCount();
    if (package.GetError() != PackageFile::kErrorNone || count <= 0)
        return kReelNoPackage;
    std::string bytes;
    if (ItemName(package, 0) != std::string("Global Properties", 18) ||
        !ItemBytes(package, 0, kReelPropertiesSize, &bytes) || !ParseGlobalProperties(bytes, &show->properties))
        return kReelBadProperties;
    int index = 1;
    if (show->properties.backgroundAudio != kReelAudioNone) {
        if (index >= count)
            return kReelBadItem;
        show->backgroundItem = index;
        show->backgroundName = TextName(package, index++);
    }
    while (index < count) {
        ReelSlide slide;
        slide.pictureItem = index;
        if (!ParsePictureName(ItemName(package, index++), &slide) || index >= count)
            return kReelBadItem;
        if (ItemName(package, index) != std::string("Audio", 6) || !ItemBytes(package, index++, 4, &bytes))
            return kReelBadItem;
        const std::int32_t flag = ReadInt(bytes, 0);
        if (!Flag(flag) || (flag == 1 && index >= count))
            return kReelBadItem;
        if (flag == 1) {
            slide.soundItem = index;
            slide.soundName = TextName(package, index++);
        }
        show->slides.push_back(std::move(slide));
    }
    if (package.GetError() != PackageFile::kErrorNone)
        return kReelNoPackage;
    return show->slides.empty() ? kReelNoSlides : kReelLoaded;
}

ReelCommand ParseReelCommandLine(const std::vector<std::string>& arguments, bool screenSaver)
{
    ReelCommand command;
    if (!screenSaver)
        return command;
    command.mode = ReelMode::Settings;
    if (arguments.empty())
        return command;
    std::string first = arguments[0];
    if (!first.empty() && (first[0] == '-' || first[0] == '/'))
        first.erase(0, 1);
    // "c:1234" and "p:1234" put the window after a colon.
    std::string rest;
    if (const auto colon = first.find(':'); colon != std::string::npos) {
        rest = first.substr(colon + 1);
        first.resize(colon);
    }
    for (char& c : first)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (first == "s" || first == "root") {
        command.mode = ReelMode::Play;
    } else if (first == "p" || first == "window-id") {
        if (rest.empty() && arguments.size() > 1)
            rest = arguments[1];
        char* end = nullptr;
        const unsigned long window = std::strtoul(rest.c_str(), &end, 0);
        if (!rest.empty() && end && *end == '\0' && window != 0) {
            command.mode = ReelMode::Preview;
            command.window = window;
        }
    }
    return command;
}

#include "core/FileVersionInfo.h"

#include "platform/locale/Locale.h"
#include "platform/modules/ModuleNotes.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr std::size_t kFileVersionAt = 0;
constexpr std::size_t kProductVersionAt = 8;
constexpr std::size_t kTranslationCountAt = 16;
constexpr std::size_t kTranslationsAt = 20;

std::uint32_t Get32(const std::string& block, std::size_t at)
{
    std::uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<unsigned char>(block[at + static_cast<std::size_t>(i)]);
    return v;
}

// How well a translation suits the user: the language first, then the code page.
int TranslationScore(std::uint16_t language, std::uint16_t codePage, std::uint16_t user)
{
    int score = 0;
    if (language == user)
        score = 6;
    else if ((language & 0x3FF) == (user & 0x3FF))
        score = 4;
    else if ((language & 0x3FF) == 0)
        score = 2;
    return score + (codePage == kAnsiCodePage ? 1 : 0);
}

}  // namespace

FileVersionInfo::FileVersionInfo(const std::string& path)
{
    ReadFile(path);
}

FileVersionInfo::FileVersionInfo(modules::ModuleHandle module)
{
    const std::string path = modules::ModuleFileName(module);
    if (path.empty())
        error_ = kNoModuleName;
    else
        ReadFile(path);
}

FileVersionInfo FileVersionInfo::FromBlock(std::string block)
{
    FileVersionInfo info;
    info.block_ = std::move(block);
    return info;
}

void FileVersionInfo::ReadFile(const std::string& path)
{
    switch (modules::ReadModuleNote(path, modules::kVersionNoteSection, modules::kNoteOwner, modules::kVersionNoteType,
                                    &block_)) {
    case modules::NoteResult::Found:
        break;
    case modules::NoteResult::Damaged:
        error_ = kReadFailed;
        break;
    default:
        error_ = kNoVersionBlock;
        break;
    }
}

int FileVersionInfo::GetVersion(std::size_t at, int* major, int* minor, int* build, int* revision)
{
    if (error_ != kNoError)
        return 1;
    if (block_.size() < kTranslationCountAt) {
        error_ = kQueryFailed;
        return kQueryFailed;
    }
    const std::uint32_t high = Get32(block_, at), low = Get32(block_, at + 4);
    *major = static_cast<int>(high >> 16);
    *minor = static_cast<int>(high & 0xFFFF);
    *build = static_cast<int>(low >> 16);
    *revision = static_cast<int>(low & 0xFFFF);
    return 0;
}

int FileVersionInfo::GetFileVersion(int* major, int* minor, int* build, int* revision)
{
    return GetVersion(kFileVersionAt, major, minor, build, revision);
}

int FileVersionInfo::GetProductVersion(int* major, int* minor, int* build, int* revision)
{
    return GetVersion(kProductVersionAt, major, minor, build, revision);
}

bool FileVersionInfo::ChooseTranslation()
{
    if (block_.size() < kTranslationsAt) {
        error_ = kQueryFailed;
        return false;
    }
    const std::uint64_t count = Get32(block_, kTranslationCountAt);
    if (count > (block_.size() - kTranslationsAt) / 4) {
        error_ = kQueryFailed;
        return false;
    }
    if (count == 0) {
        error_ = kNoTranslation;
        return false;
    }
    const std::uint16_t user = GetUserDefaultLangID();
    int best = -1;
    for (std::uint64_t i = 0; i < count; ++i) {
        const std::uint32_t pair = Get32(block_, kTranslationsAt + 4 * i);
        const auto language = static_cast<std::uint16_t>(pair & 0xFFFF), codePage = static_cast<std::uint16_t>(pair >> 16);
        const int score = count == 1 ? 0 : TranslationScore(language, codePage, user);
        if (score > best) {
            best = score;
            language_ = language;
            codePage_ = codePage;
        }
    }
    translationChosen_ = true;
    return true;
}

int FileVersionInfo::GetString(char* buffer, int length, const char* name)
{
    if (error_ != kNoError || (!translationChosen_ && !ChooseTranslation()))
        return 0;
    char key[9];
    std::snprintf(key, sizeof(key), "%04x%04x", language_, codePage_);
    // The strings: key, name and value, each ended by a zero byte, until an empty key.
    std::size_t at = kTranslationsAt + 4 * std::size_t(Get32(block_, kTranslationCountAt));
    auto next = [&](std::string_view* text) {
        const std::size_t end = block_.find('\0', at);
        if (end == std::string::npos)
            return false;
        *text = std::string_view(block_).substr(at, end - at);
        at = end + 1;
        return true;
    };
    std::string_view k, n, value;
    while (next(&k) && !k.empty()) {
        if (!next(&n) || !next(&value))
            break;
        if (k != key || n != name)
            continue;
        if (!buffer || value.empty())
            return static_cast<int>(value.size());
        const std::size_t copied = std::min<std::size_t>(value.size() + 1, static_cast<std::size_t>(std::max(length, 0)));
        std::memcpy(buffer, value.data(), std::min(copied, value.size()));
        if (copied > value.size())
            buffer[value.size()] = '\0';
        return static_cast<int>(std::min(copied, value.size()));
    }
    error_ = kQueryFailed;
    return 0;
}

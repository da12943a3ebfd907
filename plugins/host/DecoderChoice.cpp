// The plug-in manager's lookups: which decoder opens a source, which decoder or encoder handles
// an extension or a format code, and the filter texts of the Open and Save As dialogs.

#include "plugins/host/PlugInManager.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

// Holds a wrapper's lock while its description is read.
class DescriptionLock {
public:
    explicit DescriptionLock(PlugIn& plugIn) : lock_(plugIn.GetLock()) { lock_.Enter(); }
    ~DescriptionLock() { lock_.Leave(); }
    DescriptionLock(const DescriptionLock&) = delete;
    DescriptionLock& operator=(const DescriptionLock&) = delete;

private:
    CriticalSection& lock_;
};

bool Lists(const IDP_FormatInfoS& format, const char* extension)
{
    for (const char* p = format.extensions; p && *p; p += std::strlen(p) + 1)
        if (strcasecmp(p, extension) == 0)
            return true;
    return false;
}

std::string Upper(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

std::string Lower(std::string text)
{
    for (char& c : text)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

bool ShortNameBefore(const std::string& a, const std::string& b)
{
    return strcasecmp(a.c_str(), b.c_str()) < 0;
}

// An extension given with its dot is taken without it.
const char* WithoutDot(const char* extension)
{
    return extension && extension[0] == '.' ? extension + 1 : extension;
}

// What the Open dialog's filter lists of one decoder format.
struct FilterFormat {
    std::string shortName;
    std::string longName;
    std::vector<std::string> extensions;
};

} // namespace

std::string PlugInManager::GetFileExtension(const char* path)
{
    if (!path)
        return {};
    const char* name = std::strrchr(path, '/');
    name = name ? name + 1 : path;
    const char* dot = std::strrchr(name, '.');
    return dot ? std::string(dot + 1) : std::string();
}

// ---- Decoder choice ----------------------------------------------------------------------

ID_PlugIn* PlugInManager::TryDecoders(std::int32_t first, Table<ID_PlugIn>& candidates, const IdpOpenRecord* record,
                                      LvxImageHandle* image)
{
    for (std::int32_t i = std::max(first, 0); i < candidates.GetCount(); ++i) {
        ID_PlugIn* decoder = candidates[i];
        LvxImageHandle opened = nullptr;
        if (!decoder || decoder->OpenImage(record, &opened) != 0)
            continue;
        if (image)
            *image = opened;
        else
            decoder->CloseImage(opened);
        return decoder;
    }
    return nullptr;
}

ID_PlugIn* PlugInManager::OpenWithDecoder(const IdpOpenRecord* record, ID_PlugIn* previous, LvxImageHandle* image,
                                          int restrict)
{
    if (image)
        *image = nullptr;
    if (!record)
        return nullptr;
    const std::string extension = GetFileExtension(record->name);
    Table<ID_PlugIn> candidates;
    if (previous) {
        candidates.Add(previous);
        if (ID_PlugIn* found = TryDecoders(0, candidates, record, image))
            return found;
    }
    Table<ID_PlugIn> decoders;
    GetDecoders(decoders);
    auto isCandidate = [&](ID_PlugIn* decoder) {
        for (std::int32_t i = 0; i < candidates.GetCount(); ++i)
            if (candidates[i] == decoder)
                return true;
        return false;
    };
    std::int32_t first = candidates.GetCount();
    if (!extension.empty()) {
        for (std::int32_t i = 0; i < decoders.GetCount(); ++i) {
            ID_PlugIn* decoder = decoders[i];
            if (decoder->IsEnabled() && !isCandidate(decoder) && FindFormatOf(decoder, extension.c_str()) >= 0)
                candidates.Add(decoder);
        }
        if (ID_PlugIn* found = TryDecoders(first, candidates, record, image))
            return found;
    }
    if (restrict)
        return nullptr;
    // A nameless source is offered to the decoders already at hand, never loading another.
    first = candidates.GetCount();
    for (std::int32_t i = 0; i < decoders.GetCount(); ++i) {
        ID_PlugIn* decoder = decoders[i];
        if (decoder->IsEnabled() && decoder->IsDescribed() && decoder->IsLoaded() && decoder->HasRequiredExports() &&
            !isCandidate(decoder))
            candidates.Add(decoder);
    }
    return TryDecoders(first, candidates, record, image);
}

int PlugInManager::FindFormatOf(ID_PlugIn* decoder, const char* extension)
{
    DescriptionLock lock(*decoder);
    int count = 0;
    const IDP_FormatInfoS* formats = decoder->GetFormats(&count);
    for (int f = 0; f < count; ++f)
        if (Lists(formats[f], extension))
            return f;
    return -1;
}

// ---- Decoder lookups ---------------------------------------------------------------------

// Walks the enabled, described decoders' formats in order until visit answers true.
template <class Visit> ID_PlugIn* PlugInManager::WalkDecoderFormats(Visit visit)
{
    Table<ID_PlugIn> decoders;
    GetDecoders(decoders);
    for (std::int32_t i = 0; i < decoders.GetCount(); ++i) {
        ID_PlugIn* decoder = decoders[i];
        if (!decoder->IsEnabled())
            continue;
        DescriptionLock lock(*decoder);
        int count = 0;
        const IDP_FormatInfoS* formats = decoder->GetFormats(&count);
        for (int f = 0; f < count; ++f)
            if (visit(formats[f], f))
                return decoder;
    }
    return nullptr;
}

ID_PlugIn* PlugInManager::FindDecoderFormatByExtension(const char* extension, int* formatIndex)
{
    int found = -1;
    ID_PlugIn* decoder = nullptr;
    extension = WithoutDot(extension);
    if (extension && *extension) {
        decoder = WalkDecoderFormats([&](const IDP_FormatInfoS& format, int index) {
            found = index;
            return Lists(format, extension);
        });
    }
    if (formatIndex)
        *formatIndex = decoder ? found : -1;
    return decoder;
}

DWORD PlugInManager::GetDecoderFormatFlagsByExtension(const char* extension)
{
    DWORD flags = 0;
    extension = WithoutDot(extension);
    if (extension && *extension) {
        WalkDecoderFormats([&](const IDP_FormatInfoS& format, int) {
            if (!Lists(format, extension))
                return false;
            flags = format.flags;
            return true;
        });
    }
    return flags;
}

ID_PlugIn* PlugInManager::FindDecoderByFormat(DWORD formatCode, int* formatIndex)
{
    int found = -1;
    ID_PlugIn* decoder = WalkDecoderFormats([&](const IDP_FormatInfoS& format, int index) {
        found = index;
        return format.formatCode == formatCode;
    });
    if (decoder && formatIndex)
        *formatIndex = found;
    return decoder;
}

int PlugInManager::IsDecoderExtension(const char* extension)
{
    return FindDecoderFormatByExtension(extension, nullptr) ? 1 : 0;
}

int PlugInManager::IsDecodableFile(const char* fileName)
{
    std::string extension = GetFileExtension(fileName);
    return extension.empty() ? 0 : IsDecoderExtension(extension.c_str());
}

DWORD PlugInManager::GetFormatCodeByExtension(const char* extension)
{
    DWORD code = 1;
    extension = WithoutDot(extension);
    if (!extension || !*extension)
        return code;
    WalkDecoderFormats([&](const IDP_FormatInfoS& format, int) {
        if (!Lists(format, extension))
            return false;
        code = format.formatCode;
        return true;
    });
    return code;
}

DWORD PlugInManager::GetFormatCodeForFile(const char* fileName)
{
    std::string extension = GetFileExtension(fileName);
    return extension.empty() ? 1 : GetFormatCodeByExtension(extension.c_str());
}

COLORREF PlugInManager::GetFormatColor(DWORD formatCode)
{
    COLORREF colour = 0xFFFFFFFFu;
    WalkDecoderFormats([&](const IDP_FormatInfoS& format, int) {
        if (format.formatCode != formatCode)
            return false;
        colour = format.colour;
        return true;
    });
    return colour;
}

int PlugInManager::GetDecoderFormatName(std::string* name, DWORD formatCode, int longName)
{
    bool found = false;
    WalkDecoderFormats([&](const IDP_FormatInfoS& format, int) {
        if (format.formatCode != formatCode)
            return false;
        found = true;
        if (name)
            *name = longName ? format.longName : format.shortName;
        return true;
    });
    return found ? 1 : 0;
}

int PlugInManager::BuildDecoderFilter(HINSTANCE instance, std::string* filter, int perFormat)
{
    if (!filter)
        return 0;
    filter->clear();
    if (!perFormat) {
        char title[81] = {};
        if (LoadString(instance, 6766, title, sizeof(title)) <= 0)
            LoadString(PlugInStringModule(), 6766, title, sizeof(title));
        filter->append(title);
        filter->push_back('\0');
    }
    std::vector<FilterFormat> formats;
    WalkDecoderFormats([&](const IDP_FormatInfoS& format, int) {
        FilterFormat entry{format.shortName, format.longName, {}};
        for (const char* p = format.extensions; p && *p; p += std::strlen(p) + 1)
            entry.extensions.emplace_back(p);
        formats.push_back(std::move(entry));
        return false;
    });
    std::stable_sort(formats.begin(), formats.end(), [](const FilterFormat& a, const FilterFormat& b) {
        return ShortNameBefore(a.shortName, b.shortName);
    });
    std::string all;
    for (const FilterFormat& format : formats) {
        std::string pattern;
        for (const std::string& extension : format.extensions)
            pattern += "*." + extension + ";";
        if (pattern.empty())
            continue;
        pattern.pop_back();
        if (perFormat) {
            filter->append(Upper(format.shortName) + " " + format.longName + " (" + pattern + ")");
            filter->push_back('\0');
            filter->append(pattern);
            filter->push_back('\0');
        } else {
            all += all.empty() ? pattern : ";" + pattern;
        }
    }
    if (!perFormat && !all.empty()) {
        filter->append(all);
        filter->push_back('\0');
    }
    return static_cast<int>(filter->size());
}

// ---- Encoder lookups ---------------------------------------------------------------------

IE_PlugIn* PlugInManager::FindEncoder(bool enabledOnly, const std::function<bool(const IEP_FormatInfoS&)>& matches,
                                      bool load, int* formatIndex)
{
    Table<IE_PlugIn> encoders;
    GetEncoders(encoders);
    for (std::int32_t i = 0; i < encoders.GetCount(); ++i) {
        IE_PlugIn* encoder = encoders[i];
        if (enabledOnly && !encoder->IsEnabled())
            continue;
        int found = -1;
        {
            DescriptionLock lock(*encoder);
            int count = 0;
            const IEP_FormatInfoS* formats = encoder->GetFormats(&count);
            for (int f = 0; f < count && found < 0; ++f)
                if (matches(formats[f]))
                    found = f;
        }
        if (found < 0 || (load && encoder->Load() != PlugIn::kLoaded))
            continue;
        if (formatIndex)
            *formatIndex = found;
        return encoder;
    }
    return nullptr;
}

IE_PlugIn* PlugInManager::FindEncoderByFormat(DWORD formatCode, int* formatIndex)
{
    return FindEncoder(
        true, [&](const IEP_FormatInfoS& format) { return format.formatCode == formatCode; }, true, formatIndex);
}

IE_PlugIn* PlugInManager::FindEncoderByExtension(const char* extension, int* formatIndex)
{
    extension = WithoutDot(extension);
    if (!extension || !*extension)
        return nullptr;
    return FindEncoder(
        false, [&](const IEP_FormatInfoS& format) { return strcasecmp(format.extension, extension) == 0; }, true,
        formatIndex);
}

int PlugInManager::GetEncoderExtension(DWORD formatCode, std::string* extension)
{
    if (!extension)
        return 0;
    int index = -1;
    IE_PlugIn* encoder = FindEncoder(
        false, [&](const IEP_FormatInfoS& format) { return format.formatCode == formatCode; }, false, &index);
    if (!encoder)
        return 0;
    DescriptionLock lock(*encoder);
    int count = 0;
    const IEP_FormatInfoS* formats = encoder->GetFormats(&count);
    if (index >= count)
        return 0;
    *extension = Lower(formats[index].extension);
    return 1;
}

int PlugInManager::BuildEncoderFilter(std::string* filter, DWORD formatCode)
{
    std::vector<IEP_FormatInfoS> formats;
    Table<IE_PlugIn> encoders;
    GetEncoders(encoders);
    for (std::int32_t i = 0; i < encoders.GetCount(); ++i) {
        if (!encoders[i]->IsEnabled())
            continue;
        DescriptionLock lock(*encoders[i]);
        int count = 0;
        const IEP_FormatInfoS* list = encoders[i]->GetFormats(&count);
        formats.insert(formats.end(), list, list + count);
    }
    std::stable_sort(formats.begin(), formats.end(), [](const IEP_FormatInfoS& a, const IEP_FormatInfoS& b) {
        return ShortNameBefore(a.shortName, b.shortName);
    });
    int position = -1;
    std::string text;
    for (std::size_t i = 0; i < formats.size(); ++i) {
        if (formats[i].formatCode == formatCode && position < 0)
            position = static_cast<int>(i);
        text += std::string(formats[i].shortName) + " - " + formats[i].longName;
        text.push_back('\0');
        text += "*." + Lower(formats[i].extension);
        text.push_back('\0');
    }
    text.append(2, '\0');
    if (filter)
        *filter = std::move(text);
    return position < 0 ? 0 : position;
}

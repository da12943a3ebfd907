#include "editing/manager/CommandDocument.h"

#include "platform/base/Text.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

XmlNode* ParametersOf(const XmlDocument& document)
{
    XmlNode* command = document.GetRoot();
    if (!command)
        return nullptr;
    if (command->GetName() != kCommandElement)
        command = command->FirstChildNamed(kCommandElement);
    return command ? command->FirstChildNamed(kParametersElement) : nullptr;
}

bool HasId(XmlNode& element, const char* id)
{
    XmlSelection<XmlAttribute>& ids = element.GetAttribute(kIdAttribute);
    for (XmlAttribute* attribute = ids.GetFirst(); attribute; attribute = ids.GetNext())
        if (attribute->value == id)
            return true;
    return false;
}

std::unique_ptr<char[]> CopyText(const char* text)
{
    if (!text)
        return nullptr;
    const std::size_t n = std::strlen(text) + 1;
    auto copy = std::make_unique<char[]>(n);
    std::memcpy(copy.get(), text, n);
    return copy;
}

} // namespace

// ---- CommandDocument -------------------------------------------------------------------------

BOOL CommandDocument::CreateCommandDocument(const char* name)
{
    CreateRoot(0);
    auto* command = new XmlNode(kCommandElement);
    auto* nameElement = new XmlNode(kNameElement);
    nameElement->SetText(name ? name : "");
    command->AppendChild(nameElement);
    command->AppendChild(new XmlNode(kParametersElement));
    GetRoot()->AppendChild(command);
    return TRUE;
}

XmlNode* CommandDocument::FindParameter(const char* id, const char* type, BOOL create)
{
    XmlNode* parameters = ParametersOf(*this);
    if (!parameters || !id || !type)
        return nullptr;
    // The walk uses the element's own cursor; a second walk over the same element restarts it.
    XmlSelection<XmlNode>& elements = parameters->FindChild(type);
    for (XmlNode* element = elements.GetFirst(); element; element = elements.GetNext())
        if (HasId(*element, id))
            return element;
    if (!create)
        return nullptr;
    auto* element = new XmlNode(type);
    element->AddAttribute(kIdAttribute, id);
    parameters->AppendChild(element);
    return element;
}

BOOL CommandDocument::SetParameterText(const char* id, const char* type, const char* text)
{
    if (XmlNode* element = FindParameter(id, type, TRUE))
        element->SetText(text);
    return TRUE;
}

BOOL CommandDocument::SetIntParameter(const char* id, int value)
{
    char text[16];
    std::snprintf(text, sizeof text, "%d", value);
    return SetParameterText(id, kIntType, text);
}

BOOL CommandDocument::SetFloatParameter(const char* id, double value)
{
    // "%f" of the largest doubles runs past 300 digits.
    char text[400];
    std::snprintf(text, sizeof text, "%f", value);
    return SetParameterText(id, kFloatType, text);
}

BOOL CommandDocument::SetStringParameter(const char* id, const char* value)
{
    return SetParameterText(id, kStringType, value ? value : "");
}

BOOL CommandDocument::GetIntParameter(const char* id, int* out)
{
    const XmlNode* element = FindParameter(id, kIntType, FALSE);
    if (!element)
        return FALSE;
    if (out)
        *out = element->GetText() ? std::atoi(element->GetText()) : 0;
    return TRUE;
}

BOOL CommandDocument::GetFloatParameter(const char* id, double* out)
{
    const XmlNode* element = FindParameter(id, kFloatType, FALSE);
    if (!element)
        return FALSE;
    if (out)
        *out = element->GetText() ? std::atof(element->GetText()) : 0.0;
    return TRUE;
}

BOOL CommandDocument::GetStringParameter(const char* id, char* buffer, int size)
{
    const XmlNode* element = FindParameter(id, kStringType, FALSE);
    if (!element)
        return FALSE;
    const char* text = element->GetText();
    if (text && buffer && size > 0) {
        const std::size_t n = Utf8CutLength(text, std::strlen(text), static_cast<std::size_t>(size) - 1);
        std::memcpy(buffer, text, n);
        buffer[n] = '\0';
    }
    return TRUE;
}

BOOL CommandDocument::ReadSettings(const FilterSettings& settings)
{
    int size = 0;
    const BYTE* data = settings.GetData(&size);
    if (!data)
        return FALSE;
    return Parse(reinterpret_cast<const char*>(data), static_cast<std::size_t>(size)) ? TRUE : FALSE;
}

// ---- FilterSettings --------------------------------------------------------------------------

const BYTE* FilterSettings::GetData(int* size) const
{
    if (size)
        *size = Size;
    return Data.get();
}

void FilterSettings::SetData(int size, const void* bytes)
{
    Data.reset();
    Size = 0;
    if (size <= 0 || !bytes)
        return;
    Data = std::make_unique<BYTE[]>(static_cast<std::size_t>(size));
    std::memcpy(Data.get(), bytes, static_cast<std::size_t>(size));
    Size = size;
}

void FilterSettings::SetText(const char* text)
{
    Text = CopyText(text);
}

void FilterSettings::Clear()
{
    Data.reset();
    Text.reset();
    Size = 0;
}

BOOL FilterSettings::Equals(const FilterSettings& other) const
{
    if (!Data || !other.Data || Size != other.Size)
        return FALSE;
    return std::memcmp(Data.get(), other.Data.get(), static_cast<std::size_t>(Size)) == 0 ? TRUE : FALSE;
}

void FilterSettings::Assign(const FilterSettings& other)
{
    if (&other == this)
        return;
    SetText(other.GetText());
    SetData(other.Size, other.Data.get());
}

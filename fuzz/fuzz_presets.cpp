// Stored presets: the input is read as the block of a stored command preset and, up to its
// first zero byte, as the text of a convolution preset. Every parameter of a command document
// that was read is taken as the program takes it and set into a new document; that one, written
// and read again, must give a document writing the same text. A convolution preset that was read
// is written and must read back into a record that writes the same text. Anything else is a
// finding.
#include "editing/manager/CommandDocument.h"
#include "imaging/Convolution.h"

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

void Fail(const char* what, const std::string& text)
{
    std::fprintf(stderr, "%s: %s\n", what, text.c_str());
    __builtin_trap();
}

// The document's parameters, each read as its type says, in a new document; its text.
std::string Copied(CommandDocument& document)
{
    CommandDocument copy;
    const XmlNode* root = document.GetRoot();
    const XmlNode* command = root && root->GetName() != "command" ? root->FirstChildNamed("command") : root;
    const XmlNode* name = command ? command->FirstChildNamed("name") : nullptr;
    copy.CreateCommandDocument(name && name->GetText() ? name->GetText() : "");
    const XmlNode* parameters = command ? command->FirstChildNamed("parameters") : nullptr;
    for (std::int32_t i = 0; parameters && i < parameters->GetChildCount(); ++i) {
        const XmlNode* element = parameters->GetChild(i);
        const char* id = element ? element->GetAttributeValue("id") : nullptr;
        if (!id)
            continue;
        if (element->GetName() == "int") {
            int value = 0;
            if (document.GetIntParameter(id, &value))
                copy.SetIntParameter(id, value);
        } else if (element->GetName() == "float") {
            double value = 0;
            if (document.GetFloatParameter(id, &value))
                copy.SetFloatParameter(id, value);
        } else if (element->GetName() == "string") {
            char value[1024] = "";
            if (document.GetStringParameter(id, value, sizeof value))
                copy.SetStringParameter(id, value);
        }
    }
    std::string text;
    copy.Write(text);
    return text;
}

void CheckCommandDocument(const std::uint8_t* data, std::size_t size)
{
    FilterSettings settings;
    settings.SetData(static_cast<int>(size), data);
    CommandDocument document;
    if (!document.ReadSettings(settings))
        return;
    const std::string written = Copied(document);
    FilterSettings stored;
    stored.SetData(static_cast<int>(written.size()), written.data());
    CommandDocument again;
    if (!again.ReadSettings(stored) || Copied(again) != written)
        Fail("the preset reads back differently", written);
}

void CheckConvolutionPreset(const std::uint8_t* data, std::size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    ConvolutionPreset preset{};
    if (!ParseConvolutionPreset(text.c_str(), &preset))
        return;
    char written[kConvolutionTextSize];
    if (!FormatConvolutionPreset(written, sizeof written, preset))
        return;
    ConvolutionPreset again{};
    char rewritten[kConvolutionTextSize];
    if (!ParseConvolutionPreset(written, &again) || !FormatConvolutionPreset(rewritten, sizeof rewritten, again) ||
        std::strcmp(written, rewritten) != 0)
        Fail("the convolution preset reads back differently", written);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CheckCommandDocument(data, size);
    CheckConvolutionPreset(data, size);
    return 0;
}

#include "editing/testing/TestPage.h"

#include "editing/manager/CommandDocument.h"
#include "platform/ui/DialogTemplates.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

const DialogItemResource kItems[] = {
    {"Static", "強度:", -1, 7, 40, 40, 9, WS_VISIBLE},
    {"Edit", "", TestPage::kEditId, 50, 38, 60, 14, DWORD{WS_VISIBLE} | WS_TABSTOP | WS_BORDER},
};
const DialogResource kTemplate = {"", 0, 0, 196, 120, DS_SETFONT, "MS Shell Dlg", 8, kItems, std::size(kItems)};

HINSTANCE Module()
{
    static HINSTANCE module = [] {
        HINSTANCE m = RegisterStringTable("EditingTestPages", nullptr, 0);
        RegisterDialog(m, TestPage::kTemplateId, kTemplate);
        return m;
    }();
    return module;
}

} // namespace

TestPage::TestPage(std::string name, std::vector<int> formats)
    : CTabFilterPage(kTemplateId), name_(std::move(name)), formats_(std::move(formats))
{
}

BOOL TestPage::CreatePage(QWidget* parent)
{
    CreateFromTemplate(Module(), parent);
    ShowStrength();
    return TRUE;
}

BOOL TestPage::GetPageInfo(FilterInfo* info, IFilterCB* host)
{
    SetHost(host);
    info->Flags = flags;
    info->PreviewFlags = previewFlags;
    std::strncpy(info->Name, name_.c_str(), sizeof info->Name - 1);
    return TRUE;
}

BOOL TestPage::RenderFilter(Dib* source, Dib** result, const RECT* area, int num, int den, ProgressFn progress,
                            void* context, const RenderOptions* options)
{
    ++renders;
    if (!source || !result)
        return FALSE;
    lastArea = area ? *area : RECT{};
    lastNum = num;
    lastDen = den;
    lastOptions = options ? *options : RenderOptions{};
    lastSourceWidth = source->GetWidth();
    lastSourceHeight = std::abs(source->GetHeight());
    lastSourceFormat = source->GetPixelFormat();
    if (whileRendering && !whileRendering(progress, context))
        return FALSE;
    *result = NewDib(source->GetWidth(), source->GetHeight(), 24);
    return *result != nullptr;
}

int TestPage::GetFilterName(char* buffer, int)
{
    std::strcpy(buffer, name_.c_str());
    return static_cast<int>(name_.size());
}

void TestPage::LoadSettings(FilterSettings* settings)
{
    ++loads;
    CommandDocument document;
    if (!settings || !document.ReadSettings(*settings))
        return;
    document.GetIntParameter("Strength", &strength_);
    document.GetFloatParameter("Radius", &radius_);
    ShowStrength();
    if (GetHost())
        GetHost()->RequestPreview(FALSE);
}

void TestPage::AddDefaultPresets(IDefaultConfigListSet* list)
{
    for (const Preset& p : builtIns) {
        const std::string text = Document(p.strength, p.radius);
        list->AddPreset(p.name.c_str(), static_cast<int>(text.size() + 1), text.c_str());
    }
}

void TestPage::WriteSettingsDocument(std::string* out)
{
    *out = Document(strength_, radius_);
}

std::string TestPage::Document(int strength, double radius)
{
    CommandDocument document;
    document.CreateCommandDocument("TestEffect");
    document.SetIntParameter("Strength", strength);
    document.SetFloatParameter("Radius", radius);
    std::string text;
    document.Write(text);
    return text;
}

BOOL TestPage::SupportsPixelFormat(int code)
{
    ++formatQuestions;
    return std::find(formats_.begin(), formats_.end(), code) != formats_.end();
}

void TestPage::SetStrength(int value)
{
    strength_ = value;
    ShowStrength();
    if (GetHost())
        GetHost()->RequestPreview(FALSE);
}

void TestPage::SetRadius(double value)
{
    radius_ = value;
    if (GetHost())
        GetHost()->RequestPreview(FALSE);
}

void TestPage::ShowStrength()
{
    SetDlgItemText(this, kEditId, std::to_string(strength_).c_str());
}

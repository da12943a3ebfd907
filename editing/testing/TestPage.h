#pragma once
// A small page for the tests of sheets and presets: its settings are the command document
// "TestEffect" with the int "Strength" and the float "Radius"; its template has one edit box
// (kEditId) that shows the strength. It offers the built-in presets it is given, supports the
// pixel formats it is given and counts what the sheet asks of it.

#include "editing/pages/TabFilterPage.h"

#include <functional>
#include <string>
#include <vector>

class TestPage : public CTabFilterPage {
public:
    enum : UINT { kTemplateId = 27900, kEditId = 27901 };

    struct Preset {
        std::string name;
        int strength;
        double radius;
    };

    explicit TestPage(std::string name, std::vector<int> formats = {40});

    BOOL CreatePage(QWidget* parent) override;
    BOOL GetPageInfo(FilterInfo* info, IFilterCB* host) override;
    BOOL RenderFilter(Dib* source, Dib** result, const RECT* area, int scaleNumerator, int scaleDenominator,
                      ProgressFn progress, void* progressContext, const RenderOptions* options) override;
    int GetFilterName(char* buffer, int purpose) override;
    void LoadSettings(FilterSettings* settings) override;
    void AddDefaultPresets(IDefaultConfigListSet* list) override;
    void WriteSettingsDocument(std::string* out) override;
    void OnPageActivated() override { ++activations; }
    void ResetSettings() override { ++resets; }
    BOOL HasPresets() override { return hasPresets; }
    BOOL IsModified() override { return modified; }
    BOOL SupportsPixelFormat(int code) override;
    int GetHelpId() override { return helpId; }

    // A control change: the value is shown and a preview asked for.
    void SetStrength(int value);
    void SetRadius(double value);
    int Strength() const { return strength_; }
    double Radius() const { return radius_; }

    // The document a preset of these values holds, with its zero.
    static std::string Document(int strength, double radius);

    std::vector<Preset> builtIns{{"Soft", 10, 1.5}, {"Strong", 80, 4.0}};
    bool hasPresets = true;
    int helpId = 0;
    int activations = 0;
    int resets = 0;
    int renders = 0;
    int formatQuestions = 0;
    int loads = 0;

    // What GetPageInfo answers, and what the last render was given.
    int flags = 0x41;
    int previewFlags = 0x6;
    BOOL modified = TRUE;
    // Runs inside each render with its progress function; FALSE fails the render.
    std::function<bool(ProgressFn progress, void* context)> whileRendering;
    RECT lastArea{};
    int lastNum = 0;
    int lastDen = 0;
    RenderOptions lastOptions{};
    int lastSourceWidth = 0;
    int lastSourceHeight = 0;
    int lastSourceFormat = 0;

private:
    void ShowStrength();

    std::string name_;
    std::vector<int> formats_;
    int strength_ = 50;
    double radius_ = 2.0;
};

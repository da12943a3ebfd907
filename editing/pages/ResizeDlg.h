#pragma once
// The "Resize" category: its sheet, its one page and the custom ratio dialog the crop page
// shares. The user gives the new size in pixels, in percent or as a print size in inches,
// centimetres or millimetres at a resolution, may keep a height-per-width ratio chosen from a
// list, picks one of seven resampling filters, sees the megapixels of the result and may ask
// for an estimate of the resized file's size, which a worker computes (FileSizeEstimate.h).
// The settings travel as the "Resize" command document.
//
// Threads: the user-interface thread only; the estimate's worker reaches the page only by
// posted messages.

#include "editing/pages/FileSizeEstimate.h"
#include "editing/pages/TabFilterPage.h"
#include "editing/pages/TabFilterSheet.h"
#include "platform/ui/Dialogs.h"

#include <array>
#include <string>

class CommandDocument;
class QComboBox;

// Asks for a width : height ratio; both values kept within the range as they are typed.
class CResizeCustomRatioDlg : public DialogBase {
public:
    explicit CResizeCustomRatioDlg(QWidget* parent = nullptr);

    void SetValues(int width, int height)
    {
        width_ = width;
        height_ = height;
    }
    void SetRange(int minimum, int maximum)
    {
        minimum_ = minimum;
        maximum_ = maximum;
    }
    void GetValues(int* width, int* height) const
    {
        *width = width_;
        *height = height_;
    }

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnControlNotify(int id, WORD code) override;

private:
    int width_ = 1, height_ = 1, minimum_ = 1, maximum_ = 1000;
};

// Restores the plain custom entry of a ratio list when an entry carrying a custom ratio is
// neither the chosen one nor the first.
void RestorePlainCustomEntry(QComboBox* list, int chosen);

class CResizeDlg : public CTabFilterPage {
public:
    // The edits, in the order of the update flags.
    enum Field : int { kPixelWidth, kPixelHeight, kPercentWidth, kPercentHeight, kPrintWidth, kPrintHeight };
    enum Mode : int { kModePixels = 0, kModePercent = 1, kModePrint = 2 };

    CResizeDlg();
    ~CResizeDlg() override;

    BOOL CreatePage(QWidget* parent) override;
    BOOL GetPageInfo(FilterInfo* info, IFilterCB* host) override;
    BOOL RenderFilter(Dib* source, Dib** result, const RECT* area, int scaleNumerator, int scaleDenominator,
                      ProgressFn progress, void* progressContext, const RenderOptions* options) override;
    int GetFilterName(char* buffer, int purpose) override;
    int GetPresetKey(char* buffer) override;
    void LoadSettings(FilterSettings* settings) override;
    void AddDefaultPresets(IDefaultConfigListSet* list) override;
    void WriteSettingsDocument(std::string* out) override;
    BOOL SupportsPixelFormat(int) override { return TRUE; }
    int GetHelpId() override { return 12600; }

    BOOL OnInitDialog() override;
    void OnControlNotify(int id, WORD code) override;
    LRESULT WindowProc(Message& message) override;

    void SetFileFormat(int code) { fileFormat_ = code; }

    // The target size; false for a mode outside 0..2.
    bool ComputeTargetSize(int* width, int* height) const;
    // The user's actions, as the controls run them.
    void ChooseMode(int mode);
    void ChooseRatio(int index);
    void ClickKeepRatio();
    void TypeResolution();
    void EstimateFileSize();
    // Stops a running estimate and waits for it.
    void StopEstimate() { estimator_.Stop(); }
    FileSizeEstimator& Estimator() { return estimator_; }

    double Ratio() const { return ratio_; }
    int GetMode() const { return mode_; }
    std::string FieldText(int field) const;
    void SetFieldText(int field, const std::string& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Preset;
    static std::string Document(const Preset& preset);

    QComboBox* List(int id);
    int Resolution();
    double UnitFactor();
    void Scales(double* sx, double* sy);
    void Write(int field, const std::string& text);
    void OnFieldChanged(int field);
    void FollowPartner(int field);
    void UpdateLinkedFields();
    void RecomputeForAspectRatio();
    void ShowMegapixels();
    void ClampPrintField(int field);
    void StepPrintField(int field, int delta);
    void EnableGroups();
    void LoadMode(CommandDocument& document, int mode);

    int mode_ = kModePixels;
    double ratio_ = 0.0;
    int customWidth_ = 1, customHeight_ = 1;
    std::array<std::string, 6> texts_;
    std::array<int, 6> update_{1, 1, 1, 1, 1, 1};
    int fileFormat_ = 0;
    int width_ = 100, height_ = 100;
    // Whether the picture has a width and a height to scale pixels from.
    bool sized_ = true;
    // Above 0 while the page writes an edit itself: its change handling waits.
    int writing_ = 0;
    bool ready_ = false;
    FileSizeEstimator estimator_;
};

// The "Resize" sheet with its one page.
class CResizeDlgParent : public CTabFilterSheet {
public:
    CResizeDlgParent(int pixelFormat, int fileFormat);
    CResizeDlg& Page() { return page_; }

private:
    CResizeDlg page_;
};

#pragma once
// The "Rotate/Flip" category: CRotateAngleDlg turns the picture by quarter turns or by any
// angle (typed, stepped, dialled, or found by straightening along a line the user draws on the
// picture with the rotate-angle tool), filling the uncovered corners with a background colour;
// CFlipDlg mirrors it top to bottom and/or left to right. The angle is in degrees, counter-
// clockwise positive (turn right 90 = 270). Settings travel as the "AngleRotate" and "Flip"
// command documents.
//
// Every angle read from text (the box, a stored document) is brought into [0, 360) at once, so
// that no later step works on a huge or unending value.
//
// Threads: the user-interface thread only.

#include "editing/pages/TabFilterPage.h"
#include "editing/pages/TabFilterSheet.h"

#include <string>

class CRotateAngleTool;

// The angle the text starts with (a decimal comma read as a point, as the box shows it),
// brought into [0, 360); 0 for no number or one that is not finite.
double ReadAngleText(const std::string& text);
// Any angle brought into [0, 360); 0 for one that is not finite.
double NormalizeAngle(double degrees);

class CRotateAngleDlg : public CTabFilterPage {
public:
    enum : int { kNoTurn = 0, kTurnLeft = 1, kUpsideDown = 2, kTurnRight = 3, kCustom = 4 };

    CRotateAngleDlg();

    BOOL CreatePage(QWidget* parent) override;
    BOOL GetPageInfo(FilterInfo* info, IFilterCB* host) override;
    BOOL RenderFilter(Dib* source, Dib** result, const RECT* area, int scaleNumerator, int scaleDenominator,
                      ProgressFn progress, void* progressContext, const RenderOptions* options) override;
    int GetFilterName(char* buffer, int purpose) override;
    int GetPresetKey(char* buffer) override;
    void LoadSettings(FilterSettings* settings) override;
    void AddDefaultPresets(IDefaultConfigListSet* list) override;
    void WriteSettingsDocument(std::string* out) override;
    void OnPageActivated() override;
    void ResetSettings() override;
    BOOL IsModified() override;
    BOOL SupportsPixelFormat(int) override { return TRUE; }
    int GetHelpId() override { return 12800; }
    void OnSubjectChanged(int code, const void* data) override;

    BOOL OnInitDialog() override;
    void OnControlNotify(int id, WORD code) override;
    LRESULT WindowProc(Message& message) override;

    // The user's actions, as the controls run them.
    void ChooseRadio(int index);
    void StartStraighten(bool horizontal);
    void DialChanged(double degrees);

    double Angle() const { return angle_; }
    int RadioIndex() const { return radio_; }
    COLORREF Background() const { return background_; }

private:
    CRotateAngleTool* Tool();
    void EndStraighten();
    void RadioUpdate();
    void UpdateBackgroundEnable();
    void WriteBoxFromAngle();
    void AngleBoxChanged();
    void SelectCustomIfFree(double angle);
    void SetDial(double degrees);

    double angle_ = 0;
    int radio_ = kNoTurn;
    COLORREF background_ = 0;
    bool verticalLine_ = false;
    bool inProgress_ = false;
    bool echo_ = false;
};

class CFlipDlg : public CTabFilterPage {
public:
    CFlipDlg();

    BOOL CreatePage(QWidget* parent) override;
    BOOL GetPageInfo(FilterInfo* info, IFilterCB* host) override;
    BOOL RenderFilter(Dib* source, Dib** result, const RECT* area, int scaleNumerator, int scaleDenominator,
                      ProgressFn progress, void* progressContext, const RenderOptions* options) override;
    int GetFilterName(char* buffer, int purpose) override;
    void LoadSettings(FilterSettings* settings) override;
    void AddDefaultPresets(IDefaultConfigListSet* list) override;
    void WriteSettingsDocument(std::string* out) override;
    void ResetSettings() override;
    BOOL IsModified() override;
    BOOL SupportsPixelFormat(int) override { return TRUE; }
    int GetHelpId() override { return 12850; }

    BOOL OnInitDialog() override;
};

// The rotate and flip sheet; both pages take every picture format.
class CRotateDlg : public CTabFilterSheet {
public:
    explicit CRotateDlg(int pixelFormat);
    CRotateAngleDlg& RotatePage() { return rotate_; }
    CFlipDlg& FlipPage() { return flip_; }

private:
    CRotateAngleDlg rotate_;
    CFlipDlg flip_;
};

#pragma once
// The web appearance sheet: four pages (home page, page size and colours, single pictures,
// thumbnails) over a working copy of the server's HTML settings. Each collect derives the
// thumbnail and picture sizes and the tree column from the page size (WebLayout.h); OK refuses
// thumbnails the pages cannot show, Preview writes the working copy for the running server and
// Cancel after a preview writes the untouched copy back.
//
// A page's controls are read only once the page was shown; a page never shown hands back what
// it was given.
//
// Threads: the user-interface thread; the sheet is modal.

#include "core/DBRecords.h"
#include "platform/ui/Dialogs.h"
#include "sharing/PhotoServerSettings.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QPushButton;

namespace DataManager {
class CDataManagerContext;
}

// The program's picture chooser and reader for the background pictures, filled at start.
// choose: true with the path when a picture was chosen; *unreadable when the file chosen is no
// picture a decoder reads. height: the picture's height, 0 when it cannot be read.
struct WebPictureServices {
    std::function<bool(QWidget* parent, std::string* path, bool* unreadable)> choose;
    std::function<std::int64_t(const std::string& path)> height;
};
WebPictureServices& WebAppearancePictures();

class COptionsPhotoServerWebDlg;

// What the four pages share: the variables of their controls and the first showing.
class CWebAppearancePage : public PropertyPage {
public:
    CWebAppearancePage(COptionsPhotoServerWebDlg& sheet, UINT templateId);

    // The page's variables from the record, and back into it.
    virtual void Fill(const PhotoServerHtmlSettings& record) = 0;
    virtual void Collect(PhotoServerHtmlSettings& record) = 0;
    // False keeps the page (its message was shown).
    virtual bool Validate() { return true; }
    // The controls again from the variables (after the sheet reset them).
    virtual void Refresh() {}
    bool Created() const { return created_; }

    BOOL OnSetActive() override;
    BOOL OnKillActive() override { return Validate() ? TRUE : FALSE; }
    void OnHelp() override;

protected:
    virtual void Initialise() = 0;
    COptionsPhotoServerWebDlg& sheet_;
    bool created_ = false;

private:
    UINT templateId_;
};

class COptionsPhotoServerWebPage_Homepage : public CWebAppearancePage {
public:
    explicit COptionsPhotoServerWebPage_Homepage(COptionsPhotoServerWebDlg& sheet);
    void Fill(const PhotoServerHtmlSettings& record) override;
    void Collect(PhotoServerHtmlSettings& record) override;
    bool Validate() override;
    DWORD HeaderHeight() const { return v_.headerHeight; }

protected:
    void Initialise() override;

private:
    void ControlsToVariables();
    void VariablesToControls();
    void EnableForType();
    void UseBackgroundClicked(int box, int button, std::string* path);

    PhotoServerHtmlSettings v_;
    std::vector<CDBShareDefinitionRec> shares_;
};

class COptionsPhotoServerWebPage_Pages : public CWebAppearancePage {
public:
    explicit COptionsPhotoServerWebPage_Pages(COptionsPhotoServerWebDlg& sheet);
    void Fill(const PhotoServerHtmlSettings& record) override;
    void Collect(PhotoServerHtmlSettings& record) override;
    bool Validate() override;
    void Refresh() override;
    void OnControlNotify(int id, WORD code) override;
    int SizeMode() const { return mode_; }

protected:
    void Initialise() override;

private:
    void ControlsToVariables();
    void VariablesToControls();
    void ChooseMode(int mode);
    void TileClicked();
    void SolidClicked();
    bool ApplySize();

    PhotoServerHtmlSettings v_;
    int mode_ = 0;
    DWORD imageWidthValue_ = 0;
};

class COptionsPhotoServerWebPage_Images : public CWebAppearancePage {
public:
    explicit COptionsPhotoServerWebPage_Images(COptionsPhotoServerWebDlg& sheet);
    void Fill(const PhotoServerHtmlSettings& record) override;
    void Collect(PhotoServerHtmlSettings& record) override;
    bool Validate() override;
    void Refresh() override;
    void OnControlNotify(int id, WORD code) override;
    bool PresetChosen() const { return preset_; }

protected:
    void Initialise() override;

private:
    void ControlsToVariables();
    void VariablesToControls();
    void ChooseMode(bool preset);
    void ApplySize();
    void UpdateSizeText();

    PhotoServerHtmlSettings v_;
    bool preset_ = true;
};

class COptionsPhotoServerWebPage_Thumbnails : public CWebAppearancePage {
public:
    explicit COptionsPhotoServerWebPage_Thumbnails(COptionsPhotoServerWebDlg& sheet);
    void Fill(const PhotoServerHtmlSettings& record) override;
    void Collect(PhotoServerHtmlSettings& record) override;
    bool Validate() override;
    void Refresh() override;
    void OnControlNotify(int id, WORD code) override;
    BOOL OnSetActive() override;
    // The size text and its check; false when the sizes do not fit.
    bool UpdateSize(bool messages, bool checkRowsAndColumns);

protected:
    void Initialise() override;

private:
    void ControlsToVariables();
    void VariablesToControls();

    PhotoServerHtmlSettings v_;
    DWORD shownWidth_ = 0;
    DWORD shownHeight_ = 0;
};

class COptionsPhotoServerWebDlg : public PropertySheet {
public:
    static constexpr UINT kPreviewCommand = 1094;
    static constexpr int kHelpContext = 16200;

    COptionsPhotoServerWebDlg(const PhotoServerHtmlSettings& html, DataManager::CDataManagerContext* context,
                              UINT captionId, QWidget* parent);

    // The working record after a collect (what WM_GET_WEB_SETTINGS hands a page).
    bool GetWebSettings(PhotoServerHtmlSettings* out);
    const PhotoServerHtmlSettings& Working() const { return working_; }
    DataManager::CDataManagerContext* Context() const { return context_; }
    bool Previewed() const { return previewed_; }
    QPushButton* PreviewButton() const { return preview_; }

    COptionsPhotoServerWebPage_Homepage& Homepage() { return *homepage_; }
    COptionsPhotoServerWebPage_Pages& Pages() { return *pages_; }
    COptionsPhotoServerWebPage_Images& Images() { return *images_; }
    COptionsPhotoServerWebPage_Thumbnails& Thumbnails() { return *thumbnails_; }

    void Preview();
    // The page the next sheet of this run opens on.
    static int& RememberedPage();

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;

private:
    void Collect();
    bool ValidateCreatedPages();
    void ResetSizes();
    void FillPages();

    DataManager::CDataManagerContext* context_;
    const PhotoServerHtmlSettings reference_;
    PhotoServerHtmlSettings working_;
    bool previewed_ = false;
    QPushButton* preview_ = nullptr;
    COptionsPhotoServerWebPage_Homepage* homepage_;
    COptionsPhotoServerWebPage_Pages* pages_;
    COptionsPhotoServerWebPage_Images* images_;
    COptionsPhotoServerWebPage_Thumbnails* thumbnails_;
};

#include "browser/panes/PropsImageDlgs.h"

#include "browser/panes/PropertyResources.h"
#include "core/MetadataValue.h"
#include "model/VirtualFolder.h"
#include "platform/files/Paths.h"
#include "platform/icm/Profiles.h"
#include "platform/ui/Dialogs.h"
#include "plugins/host/Image.h"

#include <QAudioOutput>
#include <QLabel>
#include <QMediaPlayer>
#include <QUrl>

#include <cstdio>
#include <unistd.h>

namespace {

bool SingleEntry(const CDirRefTable& selection, DirEntryRefCountPtr* entry)
{
    if (selection.GetCount() != 1)
        return false;
    *entry = selection.GetAtOrNull(0);
    return static_cast<bool>(*entry);
}

std::string Formatted(const char* format, int value)
{
    char buffer[256] = {};
    std::snprintf(buffer, sizeof buffer, format, value);
    return buffer;
}

void AddLabel(QWidget* page, const char* text, int y)
{
    auto* label = new QLabel(QString::fromUtf8(text), page);
    label->setGeometry(5, y, 80, 18);
}

} // namespace

// ---- Image page ------------------------------------------------------------------------------

void CPropsImageDlg::OnInitDialog()
{
    const int width = 240;
    AddTitle("影像資訊", width);
    const char* labels[] = {"尺寸:", "檔案大小:", "色彩深度:", "頁數:", "色彩設定檔:"};
    const int ids[] = {IDC_DIMENSIONS, IDC_FILE_SIZE, IDC_DEPTH, IDC_PAGES, IDC_PROFILE};
    for (int i = 0; i < 5; ++i) {
        AddLabel(this, labels[i], 28 + 20 * i);
        AddReadOnlyEdit(ids[i], QRect(85, 28 + 20 * i, width - 90, 18));
    }
    resize(width, 28 + 20 * 5 + 4);
}

int CPropsImageDlg::IsApplicable(const CDirRefTable& selection)
{
    DirEntryRefCountPtr entry;
    return SingleEntry(selection, &entry) && entry->IsImage() && !entry->HasDecoderFlag8() && !entry->HasDecoderFlag4()
               ? 1
               : 0;
}

std::string CPropsImageDlg::DepthText(int bitsPerPixel, bool grey)
{
    if (bitsPerPixel == 1 && grey)
        return PropertiesString(IDS_PROPS_BLACK_AND_WHITE);
    return Formatted(PropertiesString(grey ? IDS_PROPS_GREY_DEPTH : IDS_PROPS_COLOUR_DEPTH), bitsPerPixel);
}

std::string CPropsImageDlg::ProfileDescription(CDirEntry& entry)
{
    RefCountPtr<CVirtualFolder> folder = entry.GetFolder();
    std::unique_ptr<Image> image(folder ? folder->CreateImageSourceForPath(entry.GetPath(), 2) : nullptr);
    if (!image)
        return {};
    std::string path;
    if (files::MakeTempFile(files::TempFolder(), "LumvexProfile", &path, ".icc") != ERROR_SUCCESS)
        return {};
    std::string description;
    if (image->GetColorProfile(path.c_str()))
        description = icm::Profile::FromFile(path).Description();
    ::unlink(path.c_str());
    return description;
}

void CPropsImageDlg::UpdateProperties()
{
    std::string dimensions, size, depth, pages, profile;
    DirEntryRefCountPtr entry;
    if (bar_ && SingleEntry(bar_->GetSelection(), &entry) && entry->IsImage()) {
        int width = 0, height = 0, bits = 0, count = 0;
        entry->GetWidth(&width, 0);
        entry->GetHeight(&height, 0);
        entry->GetBitsPerPixel(&bits, 0);
        entry->GetPageCount(&count, 0);
        entry->GetSizeText(&size, 0);
        char buffer[256] = {};
        std::snprintf(buffer, sizeof buffer, PropertiesString(IDS_PROPS_DIMENSIONS), width, height,
                      static_cast<double>(width) * height * 0.000001);
        dimensions = buffer;
        pages = Formatted(PropertiesString(IDS_PROPS_PAGE_COUNT), count);
        // The picture opened by its path: the grey flag of its current page, and whether it
        // carries a profile.
        RefCountPtr<CVirtualFolder> folder = entry->GetFolder();
        std::unique_ptr<Image> image(folder ? folder->CreateImageSourceForPath(entry->GetPath(), 2) : nullptr);
        bool grey = false;
        bool hasProfile = false;
        if (image && image->Open() == 0) {
            image->ReadPageInfo(image->GetCurrentPage());
            grey = image->IsPageGrey(image->GetCurrentPage());
            hasProfile = image->HasColorProfile();
            image->Close();
        }
        if (hasProfile || entry->HasColourProfile()) {
            profile = PropertiesString(IDS_PROPS_EMBEDDED_PROFILE);
            const std::string description = ProfileDescription(*entry.Get());
            if (!description.empty())
                profile = description;
        }
        depth = DepthText(bits, grey);
    }
    SetDlgItemText(this, IDC_DIMENSIONS, dimensions.c_str());
    SetDlgItemText(this, IDC_FILE_SIZE, size.c_str());
    SetDlgItemText(this, IDC_DEPTH, depth.c_str());
    SetDlgItemText(this, IDC_PAGES, pages.c_str());
    SetDlgItemText(this, IDC_PROFILE, profile.c_str());
}

// ---- Media pages -----------------------------------------------------------------------------

CPropsMediaDlg::CPropsMediaDlg(UINT resourceId, IPropertyBar* bar, DWORD decoderFlag, std::vector<Row> rows,
                               const char* title)
    : CPropertyDialog(resourceId, bar), decoderFlag_(decoderFlag), rows_(std::move(rows)), title_(title)
{
}

void CPropsMediaDlg::OnInitDialog()
{
    const int width = 240;
    AddTitle(title_, width);
    int y = 28;
    for (const Row& row : rows_) {
        AddLabel(this, row.label, y);
        AddReadOnlyEdit(row.control, QRect(85, y, width - 90, 18));
        y += 20;
    }
    resize(width, y + 4);
}

int CPropsMediaDlg::IsApplicable(const CDirRefTable& selection)
{
    DirEntryRefCountPtr entry;
    if (!SingleEntry(selection, &entry))
        return 0;
    return (decoderFlag_ == 8 ? entry->HasDecoderFlag8() : entry->HasDecoderFlag4()) ? 1 : 0;
}

void CPropsMediaDlg::UpdateProperties()
{
    DirEntryRefCountPtr entry;
    const bool shown = bar_ && SingleEntry(bar_->GetSelection(), &entry) && IsApplicable(bar_->GetSelection());
    for (const Row& row : rows_) {
        std::string text;
        if (shown) {
            // A fresh value for every field: a field the file lacks shows nothing, never what
            // the previous read left behind.
            MetadataValue value;
            if (entry->GetPropertyValue(5, row.field, &value, kLoadCatalogueThenSource) && value.IsValid())
                value.Format(&text);
        }
        SetDlgItemText(this, row.control, text.c_str());
    }
}

CPropsMediaAudioDlg::CPropsMediaAudioDlg(IPropertyBar* bar)
    : CPropsMediaDlg(152, bar, 8,
                     {{3357, "長度:", 143},
                      {3358, "聲道:", 145},
                      {3361, "取樣率:", 146},
                      {3367, "取樣位元:", 147},
                      {3364, "演出者:", 148},
                      {3619, "標題:", 149},
                      {3368, "專輯:", 150},
                      {3369, "附註:", 151}},
                     "音訊資訊")
{
}

CPropsMediaVideoDlg::CPropsMediaVideoDlg(IPropertyBar* bar)
    : CPropsMediaDlg(153, bar, 4,
                     {{3357, "長度:", 143},
                      {3358, "聲道:", 145},
                      {3359, "畫面速率:", 144},
                      {3361, "取樣率:", 146},
                      {3363, "取樣位元:", 147}},
                     "視訊資訊")
{
}

// ---- Audio annotation page -------------------------------------------------------------------

CPropsAudioDlg::CPropsAudioDlg(IPropertyBar* bar) : CPropertyDialog(144, bar)
{
    // The page's own sound file, reused for every entry.
    if (files::MakeTempFile(files::TempFolder(), "LumvexAudio", &soundFile_, ".wav") != ERROR_SUCCESS)
        soundFile_.clear();
}

CPropsAudioDlg::~CPropsAudioDlg()
{
    ReleaseSound();
    player_.reset();
    output_.reset();
}

void CPropsAudioDlg::OnInitDialog()
{
    resize(240, 60);
}

int CPropsAudioDlg::IsApplicable(const CDirRefTable& selection)
{
    DirEntryRefCountPtr entry;
    return SingleEntry(selection, &entry) && (entry->HasEmbeddedAudio(0) || entry->HasAudio(false)) ? 1 : 0;
}

void CPropsAudioDlg::ReleaseSound()
{
    if (player_) {
        player_->stop();
        player_->setSource(QUrl());
    }
    if (!soundFile_.empty())
        ::unlink(soundFile_.c_str());
}

void CPropsAudioDlg::UpdateProperties()
{
    ReleaseSound();
    DirEntryRefCountPtr entry;
    if (!bar_ || !SingleEntry(bar_->GetSelection(), &entry))
        return;
    if (!entry->HasEmbeddedAudio(0) && !entry->HasAudio(false)) {
        player_.reset();
        output_.reset();
        return;
    }
    if (!player_) {
        player_ = std::make_unique<QMediaPlayer>();
        output_ = std::make_unique<QAudioOutput>();
        player_->setAudioOutput(output_.get());
    }
    files::FileFacts facts;
    if (!soundFile_.empty() && entry->ExtractAudio(soundFile_) && files::GetFileFacts(soundFile_, &facts) == ERROR_SUCCESS) {
        player_->setSource(QUrl::fromLocalFile(QString::fromStdString(soundFile_)));
        player_->play();
    }
}

#include "printlayout/composer/ImageInfo.h"

#include "core/Formatting.h"
#include "platform/ui/DialogTables.h"
#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"
#include "plugins/host/Image.h"
#include "plugins/host/PlugInManager.h"
#include "printlayout/composer/ComposerImaging.h"
#include "printlayout/composer/ComposerResources.h"

#include <QLabel>
#include <QPixmap>

#include <cstdint>
#include <iterator>
#include <limits>
#include <mutex>

std::string UncompressedSizeText(int pages, int width, int height, int bitsPerPixel)
{
    long long bytes = 0;
    if (pages > 0 && width > 0 && height > 0 && bitsPerPixel > 0) {
        // Wide enough for any product of four 32-bit values; the total is held at the 64-bit limit.
        const __int128 perPage = static_cast<__int128>(width) * height * bitsPerPixel / 8;
        const __int128 total = perPage * pages;
        const __int128 limit = std::numeric_limits<long long>::max();
        bytes = static_cast<long long>(total > limit ? limit : total);
    }
    char text[kFileSizeTextSize];
    FormatFileSize(bytes, text);
    return text;
}

std::string ColoursText(int bitsPerPixel)
{
    if (bitsPerPixel >= 1 && bitsPerPixel <= 8)
        return std::to_string(1 << bitsPerPixel);
    if (bitsPerPixel == 15 || bitsPerPixel == 16)
        return ComposerString(IDS_TC_HIGH_COLOUR);
    if (bitsPerPixel == 24 || bitsPerPixel == 32)
        return ComposerString(IDS_TC_TRUE_COLOUR);
    return ComposerString(IDS_TC_UNKNOWN_COLOURS);
}

namespace {

enum : int {
    IDC_INFO_WIDTH = 476,
    IDC_INFO_HEIGHT = 477,
    IDC_INFO_COLOURS = 478,
    IDC_INFO_PAGES = 479,
    IDC_INFO_FORMAT = 480,
    IDC_INFO_SIZE = 482,
    IDC_INFO_PROFILE = 483,
    IDC_INFO_PATH = 486,
    IDC_INFO_PREVIEW = 1029,
    IDC_INFO_PROFILE_LABEL = 1076,
};

const DialogItemResource kInfoItems[] = {
    {"Static", "", IDC_INFO_PREVIEW, 7, 7, 100, 100, dialogstyles::kVisible | WS_BORDER},
    {"Static", "檔案:", -1, 115, 9, 45, 10, dialogstyles::kVisible},
    {"Edit", "", IDC_INFO_PATH, 160, 7, 140, 13, dialogstyles::kVisible | WS_BORDER | ES_READONLY},
    {"Static", "格式:", -1, 115, 25, 45, 10, dialogstyles::kVisible},
    {"Static", "", IDC_INFO_FORMAT, 160, 25, 140, 10, dialogstyles::kVisible},
    {"Static", "寬度:", -1, 115, 39, 45, 10, dialogstyles::kVisible},
    {"Static", "", IDC_INFO_WIDTH, 160, 39, 140, 10, dialogstyles::kVisible},
    {"Static", "高度:", -1, 115, 53, 45, 10, dialogstyles::kVisible},
    {"Static", "", IDC_INFO_HEIGHT, 160, 53, 140, 10, dialogstyles::kVisible},
    {"Static", "色彩:", -1, 115, 67, 45, 10, dialogstyles::kVisible},
    {"Static", "", IDC_INFO_COLOURS, 160, 67, 140, 10, dialogstyles::kVisible},
    {"Static", "頁數:", -1, 115, 81, 45, 10, dialogstyles::kVisible},
    {"Static", "", IDC_INFO_PAGES, 160, 81, 140, 10, dialogstyles::kVisible},
    {"Static", "未壓縮大小:", -1, 115, 95, 45, 10, dialogstyles::kVisible},
    {"Static", "", IDC_INFO_SIZE, 160, 95, 140, 10, dialogstyles::kVisible},
    {"Static", "色彩描述檔:", IDC_INFO_PROFILE_LABEL, 115, 109, 45, 10, dialogstyles::kVisible},
    {"Static", "", IDC_INFO_PROFILE, 160, 109, 140, 10, dialogstyles::kVisible},
    {"Button", "確定", IDOK, 125, 127, 50, 14, dialogstyles::kVisible | WS_TABSTOP | BS_DEFPUSHBUTTON},
};

void RegisterInfoDialog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        static const DialogResource info = {
            "圖片資訊", 0, 0, 307, 148, DS_SETFONT, "MS Shell Dlg", 9, kInfoItems, std::size(kInfoItems)};
        RegisterDialog(ComposerInstance(), ImageInfoDialog::IDD, info);
    });
}
[[maybe_unused]] const bool kInfoTemplatesListed = ListDialogTemplates([] { RegisterInfoDialog(); });

} // namespace

ImageInfoDialog::ImageInfoDialog(PlugInManager& plugIns, const CImageSignature& signature, std::string profile,
                                 QWidget* parent)
    : DialogBase(parent), plugIns_(plugIns), signature_(signature), profile_(std::move(profile))
{
    RegisterInfoDialog();
    LoadTemplate(ComposerInstance(), IDD);
}

BOOL ImageInfoDialog::OnInitDialog()
{
    const std::string& path = signature_.GetFile();
    SetDlgItemText(this, IDC_INFO_PATH, path.c_str());
    SetDlgItemText(this, IDC_INFO_WIDTH, std::to_string(signature_.GetActualWidth()).c_str());
    SetDlgItemText(this, IDC_INFO_HEIGHT, std::to_string(signature_.GetActualHeight()).c_str());
    SetDlgItemText(this, IDC_INFO_PAGES, std::to_string(signature_.GetPages()).c_str());
    SetDlgItemText(this, IDC_INFO_COLOURS, ColoursText(signature_.GetBPP()).c_str());
    SetDlgItemText(this, IDC_INFO_SIZE,
                   UncompressedSizeText(signature_.GetPages(), signature_.GetActualWidth(),
                                        signature_.GetActualHeight(), signature_.GetBPP())
                       .c_str());
    Image image(plugIns_, path.c_str());
    std::string format;
    if (image.Open() == 0)
        plugIns_.GetDecoderFormatName(&format, image.GetFormatCode(), 1);
    SetDlgItemText(this, IDC_INFO_FORMAT, format.c_str());
    if (QWidget* box = Item(IDC_INFO_PREVIEW)) {
        ComposerImageDecoder decoder(plugIns_);
        if (decoder.Decode(path.c_str(), box->width(), box->height(), &preview_, signature_.GetPage(),
                           DECODE_FIT | DECODE_PALETTE) == IMAGE_DECODED) {
            if (auto* label = qobject_cast<QLabel*>(box)) {
                label->setAlignment(Qt::AlignCenter);
                label->setPixmap(QPixmap::fromImage(preview_));
            }
        }
    }
    if (profile_.empty()) {
        for (int id : {IDC_INFO_PROFILE, IDC_INFO_PROFILE_LABEL})
            if (QWidget* item = Item(id))
                item->hide();
    } else {
        SetDlgItemText(this, IDC_INFO_PROFILE, profile_.c_str());
    }
    return TRUE;
}

// The Dithering page: the dithering method of the viewer, the preview and the thumbnails, for
// the screen depth the page was opened at.

#include "options/OptionsPages.h"

#include "core/Options.h"
#include "core/OptionsViewer.h"
#include "options/OptionsResources.h"

#include <QComboBox>

namespace {

constexpr int kLists[] = {3146, 3147, 3148};

// Stored 8-bit methods 1-3 are the list's items; anything else shows the first.
int EightBitIndex(int stored, int items)
{
    return stored >= 1 && stored <= items ? stored - 1 : 0;
}

} // namespace

COptionsDisplayDitherDlg::COptionsDisplayDitherDlg(QWidget* parent, COptions* options, int screenDepth)
    : COptionsDlgTemplate(parent, options, IDD_OPTIONS_DITHER, IDS_OPT_DITHER), depth_(screenDepth)
{
}

void COptionsDisplayDitherDlg::PrepareControls()
{
    for (int id : kLists) {
        auto* combo = qobject_cast<QComboBox*>(Item(id));
        if (!combo)
            continue;
        combo->clear();
        if (depth_ == 8) {
            combo->addItem(QString::fromUtf8(OptionsString(IDS_OPT_DITHER_ORDERED)));
            combo->addItem(QString::fromUtf8(OptionsString(IDS_OPT_DITHER_DIFFUSION)));
            if (id != 3148)
                combo->addItem(QString::fromUtf8(OptionsString(IDS_OPT_DITHER_TWO_PASS)));
        } else {
            combo->addItem(QString::fromUtf8(OptionsString(IDS_OPT_DITHER_NONE)));
            if (depth_ == 16)
                combo->addItem(QString::fromUtf8(OptionsString(IDS_OPT_DITHER_ORDERED)));
        }
        combo->setEnabled(depth_ >= 8);
    }
}

void COptionsDisplayDitherDlg::LoadPage()
{
    loadedDepth_ = depth_;
    if (depth_ < 8) {
        view_.Load(0), preview_.Load(0), thumbs_.Load(0);
        return;
    }
    WithArea(Options()->GetDisplayOptions(), [this](CDisplayOptions& d) {
        if (depth_ == 8) {
            view_.Load(EightBitIndex(d.dither8, 3));
            preview_.Load(EightBitIndex(d.dither8PV, 3));
            thumbs_.Load(EightBitIndex(d.dither8TN, 2));
        } else {
            view_.Load(d.dither16 == 1 ? 1 : 0);
            preview_.Load(d.dither16PV == 1 ? 1 : 0);
            thumbs_.Load(d.dither16TN == 1 ? 1 : 0);
        }
    });
}

void COptionsDisplayDitherDlg::DoDataExchange(bool fromControls)
{
    ExchangeComboIndex(fromControls, 3146, view_.value);
    ExchangeComboIndex(fromControls, 3147, preview_.value);
    ExchangeComboIndex(fromControls, 3148, thumbs_.value);
}

void COptionsDisplayDitherDlg::StorePage()
{
    if (depth_ != 8 && depth_ != 16)
        return;
    const bool eight = depth_ == 8;
    const int offset = eight ? 1 : 0;
    if (depth_ != loadedDepth_) {
        // The page was loaded for another screen: its choices stand for this one's as a whole.
        view_.loaded = preview_.loaded = thumbs_.loaded = -1;
    }
    auto display = Options()->GetDisplayOptions();
    StoreKept(view_, [&](int v) {
        WithArea(display, [&](CDisplayOptions& d) { (eight ? d.dither8 : d.dither16) = v + offset; });
    });
    StoreKept(preview_, [&](int v) {
        WithArea(display, [&](CDisplayOptions& d) { (eight ? d.dither8PV : d.dither16PV) = v + offset; });
    });
    StoreKept(thumbs_, [&](int v) {
        WithArea(display, [&](CDisplayOptions& d) { (eight ? d.dither8TN : d.dither16TN) = v + offset; });
    });
}

void COptionsDisplayDitherDlg::ResetPage()
{
    const int ordered = depth_ == 8 ? 0 : depth_ == 16 ? 1 : -1;
    if (ordered < 0)
        return;
    view_.value = preview_.value = thumbs_.value = ordered;
}

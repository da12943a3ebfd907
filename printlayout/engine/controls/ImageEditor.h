#pragma once
// The engine's image editor: a picture tool's picture turned in quarter turns and cut to the part
// the tool shows, with Revert back to the file's own picture. The cut is drawn with the mouse on
// the preview and keeps the proportions of the tool it is for (SetTarget).
//
// The signature changes only with OK. Used on the user-interface thread only.

#include "printlayout/engine/Frame.h"

#include "platform/ui/Dialogs.h"

#include <QImage>

class CImageDecoder;

class CCImageEditor : public DialogBase {
public:
    enum : int { IDC_ROTATE_LEFT = 1001, IDC_ROTATE_RIGHT = 1002, IDC_REVERT = 1003 };

    // The decoder reads the signature's file for the preview; the colour manager is the host's
    // (the preview is shown as decoded).
    CCImageEditor(CImageDecoder* decoder, CImageSignature& signature, void* colourManager,
                  QWidget* parent = nullptr);

    // The tool's size (any unit): a cut drawn afterwards keeps its proportions; 0 for none.
    void SetTarget(int width, int height);
    // 1 when Revert was pressed since the editor opened.
    int DidRevert() const { return reverted_; }

    int Rotation() const { return rotate_; }
    const CropFractions& Crop() const { return crop_; }
    // The preview the cut is drawn on.
    QWidget* Preview() const;
    // The cut from one corner to the other of the preview, in the preview's pixels.
    void CutBetween(const QPoint& from, const QPoint& to);

    bool OnCommand(UINT id) override;
    void OnOK() override;

private:
    class CropView;

    // The turned picture's rectangle in the preview.
    QRectF PictureRect() const;

    CImageSignature& signature_;
    QImage picture_; // the file's page as decoded, unturned
    CropView* preview_ = nullptr;
    int rotate_ = 0;
    CropFractions crop_;
    int targetWidth_ = 0;
    int targetHeight_ = 0;
    int reverted_ = 0;

    friend class CropView;
};

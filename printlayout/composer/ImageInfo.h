#pragma once
// The texts of the image-information dialog that are worked out from a picture's signature.
// Any thread.

#include <QImage>

#include <string>

// Every page's width x height x bits per pixel / 8 (truncated per page), as a file size in the
// user's format; a negative count or size gives "0 bytes".
std::string UncompressedSizeText(int pages, int width, int height, int bitsPerPixel);
// The number of colours of a depth ("2" to "256"), high colour, true colour or unknown.
std::string ColoursText(int bitsPerPixel);

#include "platform/ui/Dialogs.h"
#include "printlayout/engine/Frame.h"

class PlugInManager;

// The facts about a tool's picture: file, format, size, colours, pages, uncompressed size and
// colour profile, with a preview of the picture's page.
class ImageInfoDialog : public DialogBase {
public:
    enum : int { IDD = 193 };
    ImageInfoDialog(PlugInManager& plugIns, const CImageSignature& signature, std::string profile,
                    QWidget* parent = nullptr);

    BOOL OnInitDialog() override;
    // The preview shown, null when the picture could not be decoded.
    QImage Preview() const { return preview_; }

private:
    PlugInManager& plugIns_;
    CImageSignature signature_;
    std::string profile_;
    QImage preview_;
};

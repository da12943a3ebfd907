#include "viewer/Viewer.h"

// The entry plays in a decoder's own view inside the picture area: the image view lets its
// picture go, and the title, the texts over the picture, the status bar and the observers
// follow the entry.
int ViewerPictures::DisplayPlugInViewPicture()
{
    Host().UpdateTitle();
    imageView_->SetImage(nullptr, 0, 0);
    // The picture area holds the decoder's view.
    imageViewWnd_->show();
    Host().HideLoadProgress();
    Host().ApplyTextOverlays();
    Host().RefreshStatusTexts();
    const std::string path = GetCurrentPath();
    CurrentPictureHint hint;
    hint.entry = path.c_str();
    Host().NotifyObservers(&hint);
    return 1;
}

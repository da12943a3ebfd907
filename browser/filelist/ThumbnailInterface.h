#pragma once
// IThumbnailInterface: what the thumbnail painter asks of an item list for every cell it
// draws (info lines, icons, thumbnails, overlay switches, colours). The file-list
// controllers implement it; so do the viewer's page strip and the album creator's list. An
// operation with a body answers as a list that does not supply it.
//
// Threads: the user-interface thread.

#include "platform/base/Types.h"
#include "platform/ui/DeviceContext.h"

#include <QIcon>

#include <string>

class SharedDib;

class IThumbnailInterface {
public:
    virtual ~IThumbnailInterface() = default;

    virtual bool ShowInfoLines() = 0;
    virtual bool HasOverlayIcons() = 0;
    virtual bool ShowShortcutOverlay() { return true; }
    virtual int GetThumbLineRows(int line) { return 1; }
    virtual bool GetThumbLineText(int item, int line, std::string* out) { return false; }
    virtual int GetThumbLineCount() { return 0; }
    virtual int GetThumbTextLineTotal() = 0;
    virtual int GetTileLineRows(int line) { return 1; }
    virtual bool GetTileLineText(int item, int line, std::string* out) { return false; }
    virtual int GetTileLineCount() { return 0; }
    // -1 when the item has no icon in the program's image list.
    virtual int GetItemIconIndex(int item) = 0;
    virtual QIcon GetItemIcon(int item, bool large) = 0;
    // The thumbnail with a reference for the caller (who releases it), or null.
    virtual SharedDib* GetItemThumbnail(int item, int flag) { return nullptr; }
    virtual SharedDib* GetItemThumbnailState(int item, int flag) = 0;
    virtual bool ShowLabels() { return false; }
    virtual bool ShowDropShadow() { return true; }
    virtual bool ShowThumbBorder() { return true; }
    virtual bool ShowOuterBorder() { return true; }
    virtual int GetListMode() { return 0; }
    virtual SIZE GetItemImageSize(int item) { return SIZE{0, 0}; }
    virtual COLORREF GetSchemeColor1() = 0;
    virtual COLORREF GetSchemeColor2(int item) { return 0; }
    virtual COLORREF GetSchemeColor3() = 0;
    virtual COLORREF GetSchemeColor4() = 0;
    virtual COLORREF GetSchemeColor5() = 0;
    virtual bool UseHighQualityScaling() = 0;
    virtual void DrawOverlayIcons(int item, HDC dc, const RECT& itemRect, bool selected) = 0;
    virtual bool HandleOverlayClick(int item, const RECT& itemRect, POINT point) = 0;
};

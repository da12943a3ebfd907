#pragma once
// The palette editor of a picture with a colour table: CPalEditCtrl shows the colours in a
// 16 x 16 grid and changes one through the colour dialog; CPaletteEditDlg loads palettes
// from files, saves them (PaletteFile), keeps the recent palette files ("Palettes") and the
// choice of dithering the picture to the new colours.
//
// Threads: the user-interface thread.

#include "photoeditor/color/PaletteFile.h"
#include "platform/base/Types.h"
#include "platform/ui/Dialogs.h"

#include <QAbstractButton>

#include <array>
#include <functional>
#include <string>
#include <vector>

struct Dib;

class CPalEditCtrl : public QAbstractButton {
public:
    // Asks for a colour starting from the given one; false when cancelled.
    using ColorAsker = std::function<bool(COLORREF initial, COLORREF* chosen)>;
    // Told of the cell under the mouse (index, colour).
    using HoverListener = std::function<void(int index, COLORREF color)>;

    explicit CPalEditCtrl(QWidget* parent = nullptr);

    // 2 colours for 1 bit per pixel, 16 for 4 bits, else 256, from the picture's table.
    void SetFromPicture(const Dib& picture);
    // At most 256; none for 0 or less.
    void SetColors(const RGBQUAD* colors, int count);
    const std::vector<RGBQUAD>& Colors() const { return colors_; }
    int ColorCount() const { return static_cast<int>(colors_.size()); }
    int modified = 0;

    // The cell of index as drawn in a control of the current size.
    QRect CellRect(int index) const;
    int CellAt(const QPoint& point) const;
    // Opens the colour dialog for the cell, as a click on it does.
    void EditCell(int index);

    void SetColorAsker(ColorAsker asker) { askColor_ = std::move(asker); }
    void SetHoverListener(HoverListener listener) { hover_ = std::move(listener); }
    // The program's 16 custom colours, offered by the colour dialog and kept as the user
    // leaves them there.
    void SetCustomColors(std::array<COLORREF, 16>* colors) { customColors_ = colors; }
    static COLORREF ColorOf(const RGBQUAD& entry) { return RGB(entry.rgbRed, entry.rgbGreen, entry.rgbBlue); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;
    QSize sizeHint() const override { return QSize(256, 256); }

private:
    std::vector<RGBQUAD> colors_;
    int hoverIndex_ = -1;
    ColorAsker askColor_;
    HoverListener hover_;
    std::array<COLORREF, 16>* customColors_ = nullptr;
};

class CPaletteEditDlg : public DialogBase {
public:
    // Asks for a palette file to open (save false) or to save; filter is 1-based in and out.
    using FileAsker = std::function<bool(bool save, std::string* path, int* filter)>;

    // settingsPath is the key under which "Palettes" lives.
    CPaletteEditDlg(QWidget* parent, const Dib& picture, std::string settingsPath);

    BOOL OnInitDialog() override;
    void OnOK() override;
    bool OnCommand(UINT id) override;
    void OnControlNotify(int id, WORD code) override;

    std::string palettePath;
    std::string baseName;
    int format = PaletteFile::kRiff;
    int isNew = 0;
    int dither = 0;

    CPalEditCtrl* Grid() const { return grid_; }
    bool IsUnsaved() const { return isNew || grid_->modified; }
    void SetFileAsker(FileAsker asker) { askFile_ = std::move(asker); }
    // Chooses an entry of the recent list, as the user does.
    void ChooseRecent(int index);

private:
    void AddRecent(const std::string& path);
    void SaveAs();
    void Browse();
    void ResetToPicture();
    void RemoveMissingEntries(int from);
    void ShowHover(int index, COLORREF color);
    int Message(UINT id, UINT type);

    const Dib& picture_;
    std::string settingsPath_;
    CPalEditCtrl* grid_;
    FileAsker askFile_;
};

#pragma once
// CFontComboBox: the installed font families, each item drawn in its own face, scalable outline
// fonts marked (the text-bubble page's font list).
//
// Threads: user-interface thread only.

#include "platform/resources/Resources.h"

#include <QComboBox>
#include <QImage>

#include <string>

class QPainter;
class QStyleOptionViewItem;

enum : int {
    DEVICE_FONTTYPE = 0x2,
    RASTER_FONTTYPE = 0x1,
    TRUETYPE_FONTTYPE = 0x4, // scalable outline fonts
};

class CFontComboBox : public QComboBox {
public:
    static constexpr int kItemHeight = 20;

    explicit CFontComboBox(QWidget* parent = nullptr);

    bool SubclassDlgItem(int id, QWidget* dialog);

    // One item per family, its data the font-type bits. The mark comes from the editing module's
    // bitmap (none drawn without it).
    void FillFonts();
    // The selected face (up to 31 bytes), empty when nothing is selected.
    std::string GetSelectedFace() const;
    // Selects the first item whose text begins with the name, case ignored; its index, or -1 with
    // the selection kept.
    int SelectFace(const std::string& name);

    // Paints one item as the list shows it.
    void DrawItem(QPainter& painter, const QRect& rect, int index, bool selected, bool focused) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage mark_;
};

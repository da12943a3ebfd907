// The "Image" tool: a picture frame holding a picture's signature, its mask and a decorative
// frame. It asks its host for its picture (and mask) each time it draws; until one comes it shows
// a grey placeholder in the editing qualities.
//
// Its property dialog (command 0 given the int 1) edits the frame's style. "Image" answers 1 on
// picture tools only.
//
// The frame's style items are named data: ints, but "BorderWidth" a double both ways (a width
// set from an int and read as a double would read past the value). "Image_Apply_Style" given
// another picture tool takes that tool's style. The XML holds the style only where it differs
// from the defaults.
#include "printlayout/engine/Frame.h"
#include "printlayout/engine/Page.h"
#include "printlayout/engine/Tool.h"
#include "printlayout/engine/XMLTree.h"

#include <QApplication>
#include <QCheckBox>
#include <QColorDialog>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <array>
#include <string_view>
#include <utility>
#include <vector>

namespace {

constexpr std::array<const char*, 8> kIntItems = {"ShrinkToFit", "AutoRotate", "Border",  "BorderColor",
                                                  "DropShadow",  "DSColor",    "BGColor", "UseBGColor"};
constexpr std::array<int, 8> kIntDefaults = {1, 0, 0, 0, 0, 0, 0xFFFFFF, 0};
constexpr const char* kBorderWidth = "BorderWidth";
constexpr const char* kApplyStyle = "Image_Apply_Style";
// The picture: GetData answers the frame's own signature, SetData copies one in.
constexpr const char* kSignature = "ImageSignature";
// Answered by picture tools only (1), so that callers can find them.
constexpr const char* kPictureTool = "Image";
constexpr int kIsPictureTool = 1;

int IntItemIndex(const char* key)
{
    for (std::size_t i = 0; i < kIntItems.size(); ++i)
        if (std::string_view(key) == kIntItems[i])
            return static_cast<int>(i);
    return -1;
}

class CImageTool : public CTool {
public:
    CImageTool() : CTool("Image") { GetDim() = CToolDim(0, 0, 2540, 2540, 0); }

    CFrame* GetFrame() override { return &frame_; }

    // A framed landscape.
    QIcon GetToolIcon() const override
    {
        return PaintedToolIcon([](QPainter& painter, int side) {
            const double u = side / 16.0;
            painter.setPen(QPen(QColor(64, 64, 64), u));
            painter.setBrush(QColor(200, 225, 255));
            painter.drawRect(QRectF(1.5 * u, 2.5 * u, 13 * u, 11 * u));
            painter.setPen(Qt::NoPen);
            painter.setBrush(QColor(60, 150, 60));
            painter.drawPolygon(QPolygonF({QPointF(2 * u, 13 * u), QPointF(7 * u, 6 * u), QPointF(14 * u, 13 * u)}));
            painter.setBrush(QColor(240, 200, 40));
            painter.drawEllipse(QPointF(11 * u, 6 * u), 1.5 * u, 1.5 * u);
        });
    }

    void* GetData(const char* key, int* size) override
    {
        if (!key)
            return CTool::GetData(key, size);
        if (std::string_view(key) == kBorderWidth) {
            if (size)
                *size = sizeof borderWidth_;
            return &borderWidth_;
        }
        if (std::string_view(key) == kSignature) {
            if (size)
                *size = sizeof(CImageSignature);
            return &frame_.GetSignature();
        }
        if (std::string_view(key) == kPictureTool) {
            if (size)
                *size = sizeof kIsPictureTool;
            return const_cast<int*>(&kIsPictureTool);
        }
        const int index = IntItemIndex(key);
        if (index < 0)
            return CTool::GetData(key, size);
        if (size)
            *size = sizeof(int);
        return &style_[index];
    }

    int SetData(const char* key, void* value) override
    {
        if (!key || !value)
            return CTool::SetData(key, value);
        if (std::string_view(key) == kBorderWidth) {
            borderWidth_ = *static_cast<const double*>(value);
            return 1;
        }
        if (std::string_view(key) == kSignature) {
            frame_.GetSignature().Copy(*static_cast<const CImageSignature*>(value));
            return 1;
        }
        if (std::string_view(key) == kApplyStyle) {
            const auto* other = dynamic_cast<const CImageTool*>(static_cast<CTool*>(value));
            if (!other)
                return 0;
            style_ = other->style_;
            borderWidth_ = other->borderWidth_;
            return 1;
        }
        const int index = IntItemIndex(key);
        if (index < 0)
            return CTool::SetData(key, value);
        style_[index] = *static_cast<const int*>(value);
        return 1;
    }

    void Draw(int quality, QPainter& painter, const QRectF& target) const override
    {
        const QImage picture = AskPicture();
        if (!picture.isNull())
            DrawPicture(painter, target, picture);
        else if (quality >= 1 && quality <= 4)
            painter.fillRect(target, QColor(224, 224, 224));
        CTool::Draw(quality, painter, target);
    }

protected:
    bool WriteXML(CXMLTreeNode& element, int kind) const override
    {
        if (!frame_.WriteXML(element))
            return false;
        for (std::size_t i = 0; i < kIntItems.size(); ++i)
            if (style_[i] != kIntDefaults[i] && !NewIntNode(kIntItems[i], style_[i], &element))
                return false;
        return borderWidth_ == 0 || NewFloatNode(kBorderWidth, borderWidth_, &element);
    }

    bool ReadXML(const CXMLTreeNode& element) override
    {
        frame_.ReadXML(element);
        for (std::size_t i = 0; i < kIntItems.size(); ++i)
            if (const CXMLTreeNode* node = element.FindValue(kIntItems[i]))
                style_[i] = node->GetIntValue(style_[i]);
        if (const CXMLTreeNode* node = element.FindValue(kBorderWidth))
            borderWidth_ = node->GetFloatValue(borderWidth_);
        return true;
    }

    // 1: choose the decorative frame (data: the parent window; without one nothing is asked),
    // 6: remove it, 8: whether one is set (data: int*).
    int DoCommand(int code, void* data) override
    {
        switch (code) {
        case kChooseFrame:
            return data ? ChooseFrame(static_cast<QWidget*>(data)) : 0;
        case kRemoveFrame:
            frame_.SetFrameName({});
            return 1;
        case kProperties:
            return data && *static_cast<const int*>(data) == 1 ? EditStyle() : 0;
        case kHasFrame:
            if (data)
                *static_cast<int*>(data) = frame_.GetFrameName().empty() ? 0 : 1;
            return 1;
        default:
            return CTool::DoCommand(code, data);
        }
    }

private:
    enum : int { kProperties = 0, kChooseFrame = 1, kRemoveFrame = 6, kHasFrame = 8 };

    // The tool's own property dialog: how its frame shows the picture. 1 after OK.
    int EditStyle()
    {
        QDialog dialog(QApplication::activeWindow());
        dialog.setWindowTitle(QStringLiteral("畫框樣式"));
        auto* layout = new QVBoxLayout(&dialog);
        const std::pair<const char*, const char*> flags[] = {{"ShrinkToFit", "縮小以符合"}, {"AutoRotate", "自動旋轉"},
                                                             {"Border", "邊框"},           {"DropShadow", "陰影"},
                                                             {"UseBGColor", "背景色"}};
        std::vector<std::pair<int, QCheckBox*>> boxes;
        for (const auto& [key, text] : flags) {
            auto* box = new QCheckBox(QString::fromUtf8(text), &dialog);
            box->setChecked(style_[IntItemIndex(key)] != 0);
            layout->addWidget(box);
            boxes.emplace_back(IntItemIndex(key), box);
        }
        layout->addWidget(new QLabel(QStringLiteral("邊框寬度:"), &dialog));
        auto* width = new QDoubleSpinBox(&dialog);
        width->setRange(0, 100);
        width->setValue(borderWidth_);
        layout->addWidget(width);
        // Colours are kept as 0x00BBGGRR.
        std::array<int, kIntItems.size()> colours = style_;
        auto* row = new QHBoxLayout;
        const std::pair<const char*, const char*> colourItems[] = {
            {"BorderColor", "邊框顏色..."}, {"DSColor", "陰影顏色..."}, {"BGColor", "背景顏色..."}};
        for (const auto& [key, text] : colourItems) {
            auto* button = new QPushButton(QString::fromUtf8(text), &dialog);
            const int index = IntItemIndex(key);
            QObject::connect(button, &QPushButton::clicked, &dialog, [&dialog, &colours, index] {
                const int c = colours[index];
                const QColor chosen = QColorDialog::getColor(QColor(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF),
                                                             &dialog, QString(), QColorDialog::DontUseNativeDialog);
                if (chosen.isValid())
                    colours[index] = chosen.red() | chosen.green() << 8 | chosen.blue() << 16;
            });
            row->addWidget(button);
        }
        layout->addLayout(row);
        auto* buttons = new QDialogButtonBox(&dialog);
        buttons->addButton(QStringLiteral("確定"), QDialogButtonBox::AcceptRole);
        buttons->addButton(QStringLiteral("取消"), QDialogButtonBox::RejectRole);
        QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
        QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
        layout->addWidget(buttons);
        if (dialog.exec() != QDialog::Accepted)
            return 0;
        for (const char* key : {"BorderColor", "DSColor", "BGColor"})
            style_[IntItemIndex(key)] = colours[IntItemIndex(key)];
        for (const auto& [index, box] : boxes)
            style_[index] = box->isChecked() ? 1 : 0;
        borderWidth_ = width->value();
        return 1;
    }

    // The host's query object: the tool's own, else its page's (pages get theirs from the page
    // manager; tools are made without one).
    CQuery* QueryObject() const
    {
        if (CQuery* query = GetQueryObject())
            return query;
        return GetPage() ? GetPage()->GetQueryObject() : nullptr;
    }

    // The picture as the host has it now, cut by the frame's mask when the frame has one; a
    // null image while the host has none (the composer requests it and repaints when it comes).
    // The host is given copies: it may mark them as its own requests.
    QImage AskPicture() const
    {
        CQuery* query = QueryObject();
        if (!query || frame_.GetSignature().GetSigType() != SIG_FILE)
            return {};
        CImageSignature picture = frame_.GetSignature();
        CImageSignature mask = frame_.GetMaskSignature();
        QImage out, maskOut, metafile;
        if (mask.GetSigType() != SIG_FILE) {
            CachedImageQuery asked{0, &picture, &out};
            query->Query(QUERY_CACHED_IMAGE, &asked);
            return out;
        }
        CachedFramesQuery asked{0, &picture, &mask, &out, &maskOut, &metafile};
        query->Query(QUERY_CACHED_FRAMES, &asked);
        // A metafile's host gives its drawing in place of the picture.
        const QImage& shown = out.isNull() ? metafile : out;
        if (shown.isNull() || maskOut.isNull())
            return {};
        return Masked(shown, maskOut);
    }

    // The mask's grey is the picture's cover: black cuts the picture away, white keeps it.
    static QImage Masked(const QImage& picture, const QImage& mask)
    {
        QImage result = picture.convertToFormat(QImage::Format_ARGB32);
        const QImage cover = mask.scaled(result.size()).convertToFormat(QImage::Format_Grayscale8);
        result.setAlphaChannel(cover);
        return result;
    }

    // Shrink to fit shows the whole picture centred in the tool; without it the picture covers
    // the tool and its overflow is clipped.
    void DrawPicture(QPainter& painter, const QRectF& target, const QImage& picture) const
    {
        const QSizeF size = QSizeF(picture.size())
                                .scaled(target.size(), style_[IntItemIndex("ShrinkToFit")] ? Qt::KeepAspectRatio
                                                                                            : Qt::KeepAspectRatioByExpanding);
        QRectF placed(QPointF(), size);
        placed.moveCenter(target.center());
        painter.save();
        painter.setClipRect(target, Qt::IntersectClip);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(placed, picture);
        painter.restore();
    }

    int ChooseFrame(QWidget* parent)
    {
        QFileDialog dialog(parent, QStringLiteral("選擇邊框"), QString(),
                           QStringLiteral("圖片 (*.png *.jpg *.jpeg *.bmp *.tif *.tiff)"));
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setFileMode(QFileDialog::ExistingFile);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return 0;
        frame_.SetFrameName(dialog.selectedFiles().front().toStdString());
        return 1;
    }

    CFrame frame_;
    std::array<int, kIntItems.size()> style_ = kIntDefaults;
    double borderWidth_ = 0;
};

} // namespace

extern "C" __attribute__((visibility("default"))) int GetNumToolTypes()
{
    return 1;
}

extern "C" __attribute__((visibility("default"))) const char* GetToolTypeName(int type)
{
    return type == 0 ? "Image" : nullptr;
}

extern "C" __attribute__((visibility("default"))) CTool* NewTool(int type)
{
    return type == 0 ? new CImageTool : nullptr;
}

extern "C" __attribute__((visibility("default"))) void DeleteTool(CTool* tool)
{
    delete tool;
}

#include "printlayout/engine/controls/ImageEditor.h"

#include "printlayout/engine/ImageFactory.h"

#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace {

constexpr int kPreviewSide = 360;

} // namespace

class CCImageEditor::CropView : public QWidget {
public:
    explicit CropView(CCImageEditor& editor) : QWidget(&editor), editor_(editor)
    {
        setFixedSize(kPreviewSide, kPreviewSide);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), QColor(128, 128, 128));
        const QImage turned = COperation_Rotate(editor_.rotate_).Apply(editor_.picture_);
        if (turned.isNull())
            return;
        const QRectF shown = editor_.PictureRect();
        painter.drawImage(shown, turned);
        const CropFractions& crop = editor_.crop_;
        const QRectF cut(shown.left() + crop.left * shown.width(), shown.top() + crop.top * shown.height(),
                         crop.width * shown.width(), crop.height * shown.height());
        // What the cut leaves out is dimmed.
        QPainterPath outside;
        outside.addRect(shown);
        outside.addRect(cut);
        painter.fillPath(outside, QColor(0, 0, 0, 128));
        painter.setPen(QPen(Qt::white, 1, Qt::DashLine));
        painter.drawRect(cut);
    }

    void mousePressEvent(QMouseEvent* event) override { from_ = event->position().toPoint(); }
    void mouseMoveEvent(QMouseEvent* event) override { editor_.CutBetween(from_, event->position().toPoint()); }
    void mouseReleaseEvent(QMouseEvent* event) override
    {
        if (event->position().toPoint() != from_)
            editor_.CutBetween(from_, event->position().toPoint());
    }

private:
    CCImageEditor& editor_;
    QPoint from_;
};

CCImageEditor::CCImageEditor(CImageDecoder* decoder, CImageSignature& signature, void*, QWidget* parent)
    : DialogBase(parent), signature_(signature), rotate_(signature.GetRotateValue()), crop_(signature.GetCrop())
{
    setWindowTitle(QStringLiteral("影像編輯器"));
    if (decoder && !signature.GetFile().empty())
        decoder->Decode(signature.GetFile().c_str(), kPreviewSide, kPreviewSide, &picture_, signature.GetPage(),
                        DECODE_FIT);
    auto* layout = new QVBoxLayout(this);
    preview_ = new CropView(*this);
    layout->addWidget(preview_);
    auto* row = new QHBoxLayout;
    const std::pair<int, const char*> buttons[] = {{IDC_ROTATE_LEFT, "向左旋轉"},
                                                   {IDC_ROTATE_RIGHT, "向右旋轉"},
                                                   {IDC_REVERT, "還原"},
                                                   {IDOK, "確定"},
                                                   {IDCANCEL, "取消"}};
    for (const auto& [id, text] : buttons) {
        auto* button = new QPushButton(QString::fromUtf8(text), this);
        SetDlgCtrlID(button, id);
        row->addWidget(button);
        if (id == IDC_REVERT)
            row->addStretch();
    }
    layout->addLayout(row);
}

QWidget* CCImageEditor::Preview() const
{
    return preview_;
}

void CCImageEditor::SetTarget(int width, int height)
{
    targetWidth_ = std::max(0, width);
    targetHeight_ = std::max(0, height);
}

QRectF CCImageEditor::PictureRect() const
{
    QSizeF size = picture_.size();
    if (rotate_ == 90 || rotate_ == 270)
        size.transpose();
    if (size.isEmpty())
        return {};
    size.scale(preview_->size(), Qt::KeepAspectRatio);
    QRectF shown(QPointF(), size);
    shown.moveCenter(QRectF(preview_->rect()).center());
    return shown;
}

void CCImageEditor::CutBetween(const QPoint& from, const QPoint& to)
{
    const QRectF shown = PictureRect();
    if (shown.isEmpty())
        return;
    const auto inside = [&shown](const QPoint& point) {
        return QPointF(std::clamp<double>(point.x(), shown.left(), shown.right()),
                       std::clamp<double>(point.y(), shown.top(), shown.bottom()));
    };
    const QPointF a = inside(from), b = inside(to);
    double width = std::abs(b.x() - a.x()), height = std::abs(b.y() - a.y());
    if (width < 1 || height < 1)
        return;
    // The tool's proportions: the cut is as wide as drawn, unless its height would leave the
    // picture, then as high as drawn.
    if (targetWidth_ > 0 && targetHeight_ > 0) {
        const double ratio = static_cast<double>(targetHeight_) / targetWidth_;
        const double room = b.y() >= a.y() ? shown.bottom() - a.y() : a.y() - shown.top();
        if (width * ratio <= room) {
            height = width * ratio;
        } else {
            height = room;
            width = height / ratio;
        }
    }
    const double left = b.x() >= a.x() ? a.x() : a.x() - width;
    const double top = b.y() >= a.y() ? a.y() : a.y() - height;
    CImageSignature kept;
    kept.SetCrop({(left - shown.left()) / shown.width(), (top - shown.top()) / shown.height(), width / shown.width(),
                  height / shown.height()});
    crop_ = kept.GetCrop();
    preview_->update();
}

bool CCImageEditor::OnCommand(UINT id)
{
    switch (id) {
    case IDC_ROTATE_LEFT:
    case IDC_ROTATE_RIGHT:
        // A cut belongs to one turn of the picture.
        rotate_ = (rotate_ + (id == IDC_ROTATE_RIGHT ? 90 : 270)) % 360;
        crop_ = {};
        break;
    case IDC_REVERT:
        rotate_ = 0;
        crop_ = {};
        reverted_ = 1;
        break;
    default:
        return DialogBase::OnCommand(id);
    }
    preview_->update();
    return true;
}

void CCImageEditor::OnOK()
{
    signature_.SetRotateValue(rotate_);
    signature_.SetCrop(crop_);
    EndDialog(IDOK);
}

#include "printlayout/composer/AboutDialog.h"

#include "platform/ui/DialogTemplateList.h"
#include "platform/ui/DialogTemplates.h"
#include "printlayout/composer/ComposerResources.h"

#include <QApplication>
#include <QFont>
#include <QLineEdit>
#include <QOpenGLContext>
#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <mutex>

namespace {

enum : int { IDC_ABOUT_WORD = 1102, IDC_ABOUT_ICON = 1103, IDC_ABOUT_STATUS = 1104 };

constexpr DWORD kLabel = WS_VISIBLE;
constexpr DWORD kChild = kLabel | WS_TABSTOP;

// The word entry comes first (it has the focus) and takes no room, so the box never shows it.
// The texts end short of the OK button.
const DialogItemResource kAboutItems[] = {
    {"Edit", "", IDC_ABOUT_WORD, 7, 50, 0, 0, kChild | WS_BORDER},
    {"Static", "", IDC_ABOUT_ICON, 11, 10, 20, 20, kLabel},
    {"Static", "Lumvex TemplateComposer", -1, 40, 10, 134, 8, kLabel},
    {"Static", "版本 3.1", -1, 40, 22, 134, 8, kLabel},
    {"Static", "Lumvex", -1, 40, 34, 134, 8, kLabel},
    {"Static", "", IDC_ABOUT_STATUS, 40, 46, 134, 8, 0},
    {"Button", "確定", IDOK, 178, 7, 50, 14, kChild | BS_DEFPUSHBUTTON},
};

void RegisterAboutDialog()
{
    static std::once_flag once;
    std::call_once(once, [] {
        static const DialogResource dialog = {"關於 TemplateComposer", 0, 0, 235, 62, DS_SETFONT, "MS Shell Dlg", 9,
                                              kAboutItems, std::size(kAboutItems)};
        RegisterDialog(ComposerInstance(), AboutDialog::IDD, dialog);
    });
}
[[maybe_unused]] const bool kTemplatesListed = ListDialogTemplates([] { RegisterAboutDialog(); });

struct CodeWord {
    const char* word;
    const char* credit;
};

const CodeWord kCodeWords[] = {
    {"owl", "Mira"},       {"fig", "Tomas"},      {"elk", "Ines"},       {"kiwi", "Pavel"},
    {"lemon", "Sanna"},    {"walnut", "Odile"},   {"BlueWave", "Kenji"}, {"QR7", "Lucia"},
};

// A flat figure of ten points, about 3 wide and 2.6 high.
const QPointF kFigure[] = {{0.0, 0.0},  {1.5, 0.0}, {3.0, 0.0}, {2.6, 1.0}, {2.25, 1.95},
                           {1.5, 2.6},  {0.75, 1.95}, {0.4, 1.0}, {1.0, 0.8}, {2.0, 0.8}};

// Projects a point of the scene (x right, y up, z towards the viewer) turned by angle degrees
// about the vertical axis and placed at depth into the view of the given size.
QPointF Project(double x, double y, double z, double angle, double depth, QSizeF view)
{
    const double a = angle * M_PI / 180.0;
    const double rx = x * std::cos(a) + z * std::sin(a), rz = -x * std::sin(a) + z * std::cos(a);
    const double distance = depth - rz;
    // A 60 degree field of view.
    const double scale = view.height() / 2 / std::tan(M_PI / 6) / (distance > 0.1 ? distance : 0.1);
    return {view.width() / 2 + rx * scale, view.height() / 2 - y * scale};
}

} // namespace

CreditsView::CreditsView(std::string credit, QWidget* parent) : QOpenGLWidget(parent), credit_(std::move(credit))
{
    QObject::connect(&timer_, &QTimer::timeout, this, [this] {
        angle_ = std::fmod(angle_ + 2.0f, 360.0f);
        update();
    });
    timer_.start(kTickMs);
}

void CreditsView::paintGL()
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.fillRect(rect(), Qt::black);
    const QSizeF view = size();
    // The solid: back face, sides, then the front face, so that nearer faces cover farther ones.
    const auto face = [&](double z, double shade) {
        QPolygonF poly;
        for (const QPointF& pt : kFigure)
            poly << Project(pt.x() - 1.5, pt.y() - 1.299 + 0.8, z - 0.5, angle_, 5, view);
        p.setBrush(QColor::fromRgbF(0, 0, shade));
        p.setPen(Qt::NoPen);
        p.drawPolygon(poly);
    };
    const bool frontVisible = std::cos(angle_ * M_PI / 180.0) >= 0;
    face(frontVisible ? 0 : 1, 0.45);
    face(frontVisible ? 1 : 0, 1.0);

    // The text's outline, extruded 0.15 deep by layers, turning the other way.
    QFont font(QStringLiteral("Sans"));
    font.setPixelSize(20);
    QPainterPath path;
    path.addText(0, 0, font, QString::fromStdString(credit_));
    const double unit = 1.0 / 20.0;
    for (int layer = 0; layer <= 6; ++layer) {
        const double z = -0.15 + 0.15 * layer / 6.0;
        QPainterPath turned;
        for (const QPolygonF& outline : path.toSubpathPolygons()) {
            QPolygonF projected;
            for (const QPointF& pt : outline)
                projected << Project(pt.x() * unit - 2.3, -pt.y() * unit - 1.4, z, -angle_, 5, view);
            turned.addPolygon(projected);
            turned.closeSubpath();
        }
        p.fillPath(turned, QColor::fromRgbF(0.1, 0.2, layer == 6 ? 1.0 : 0.55));
    }
}

AboutDialog::AboutDialog(QWidget* parent) : DialogBase(parent)
{
    RegisterAboutDialog();
    LoadTemplate(ComposerInstance(), IDD);
}

AboutDialog::~AboutDialog()
{
    if (credits_)
        credits_->Stop();
}

std::string AboutDialog::CreditFor(const std::string& word)
{
    for (const CodeWord& entry : kCodeWords)
        if (word == entry.word)
            return entry.credit;
    return {};
}

void AboutDialog::OnOK()
{
    auto* edit = qobject_cast<QLineEdit*>(Item(IDC_ABOUT_WORD));
    const std::string word = edit ? edit->text().toStdString() : std::string();
    if (edit)
        edit->hide();
    const std::string credit = CreditFor(word);
    if (credit.empty() || started_) {
        EndDialog(IDOK);
        return;
    }
    for (int id : {int(IDC_ABOUT_ICON), int(IDOK)})
        if (QWidget* w = Item(id))
            w->hide();
    QApplication::setOverrideCursor(Qt::WaitCursor);
    started_ = true;
    // Without OpenGL (the off-screen display) an OpenGL view would take its window down with it:
    // the box then stays as it is, without the animation.
    QOpenGLContext probe;
    if (probe.create()) {
        setGeometry(geometry().adjusted(-100, -100, 100, 100));
        credits_ = new CreditsView(credit + " Rules!", this);
        credits_->setGeometry(rect());
        credits_->show();
    }
    QApplication::restoreOverrideCursor();
}

void AboutDialog::OnCancel()
{
    if (credits_)
        credits_->Stop();
    EndDialog(IDCANCEL);
}

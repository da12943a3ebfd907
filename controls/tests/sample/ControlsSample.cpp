// A dialog with one of each control, for the tests that drive it on a real X server with the
// mouse and keyboard. It writes what it is showing to the file named by its first argument
// (key=value lines, replaced whole after every change): where its controls are on the screen,
// the slider's position and the scroll codes its parent heard, the colour button's colour, the
// numeric edit's text, its own size, and where the palette's red cell is while it is open.

#include "controls/Buttons.h"
#include "controls/DialogLayout.h"
#include "controls/Labels.h"
#include "controls/Slider.h"
#include "controls/SmallControls.h"
#include "platform/ui/Application.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ImageResources.h"

#include <QDialog>
#include <QEvent>
#include <QPushButton>
#include <QResizeEvent>
#include <QTimer>

#include <cstdio>
#include <fstream>
#include <map>
#include <string>

namespace {

enum : int {
    IDC_GRADIENT = 1001,
    IDC_LINK,
    IDC_SLIDER,
    IDC_COLOR,
    IDC_CHOICES,
    IDC_NUMBER,
    IDC_ICONS,
    IDC_SNAKE,
    IDC_LIST,
};

std::string Box(const QWidget* w)
{
    const QPoint at = w->mapToGlobal(QPoint(0, 0));
    return std::to_string(at.x()) + "," + std::to_string(at.y()) + "," + std::to_string(w->width()) + "," +
           std::to_string(w->height());
}

template <class T>
T* Place(QWidget* dialog, T* control, int id, QRect at)
{
    SetDlgCtrlID(control, id);
    control->setGeometry(at);
    return control;
}

class SampleDialog : public QDialog {
public:
    explicit SampleDialog(std::string stateFile) : stateFile_(std::move(stateFile))
    {
        setWindowTitle("Controls sample");
        resize(420, 300);
        Build();
        layout_.Init(this, width(), height());
        const int strip = layout_.AddArea(0, 40, DLA_BOTTOM);
        layout_.AddControl({IDOK, strip, DLC_RIGHT | DLC_WIDTH | DLC_TOP | DLC_HEIGHT});
        layout_.AddControl({IDC_LIST, 0, DLC_LEFT | DLC_RIGHT | DLC_TOP | DLC_BOTTOM});
        layout_.AddControl({IDC_GRADIENT, 0, DLC_LEFT | DLC_TOP | DLC_WIDTH | DLC_HEIGHT});
        SetMessageProc(WindowHandle(this), [this](Message& m) -> LRESULT {
            if (m.message == WM_HSCROLL) {
                scrolls_ += (scrolls_.empty() ? "" : ",") + std::to_string(m.wParam & 0xFFFF);
                Write();
            }
            return 0;
        });
        QTimer* snakeTimer = new QTimer(this);
        connect(snakeTimer, &QTimer::timeout, this, [this] { snake_->Step(); });
        snakeTimer->start(50);
    }

    void Write()
    {
        if (!shown_)
            return;  // the places on the screen are known once the window is there
        std::map<std::string, std::string> state = extra_;
        state["ready"] = "1";
        state["size"] = std::to_string(width()) + "x" + std::to_string(height());
        state["slider"] = std::to_string(slider_->GetPos());
        state["scrolls"] = scrolls_;
        const COLORREF c = colour_->GetColor();
        state["colour"] = std::to_string(GetRValue(c)) + "," + std::to_string(GetGValue(c)) + "," +
                          std::to_string(GetBValue(c));
        state["numeric"] = number_->text().toStdString();
        const std::pair<const char*, int> boxes[] = {{"slider_box", IDC_SLIDER},     {"colour_box", IDC_COLOR},
                                                     {"numeric_box", IDC_NUMBER},    {"gradient_box", IDC_GRADIENT},
                                                     {"list_box", IDC_LIST},         {"ok_box", IDOK}};
        for (const auto& [name, id] : boxes)
            state[name] = Box(GetDlgItem(this, id));
        const std::string temporary = stateFile_ + ".new";
        {
            std::ofstream out(temporary, std::ios::trunc);
            for (const auto& [key, value] : state)
                out << key << "=" << value << "\n";
        }
        std::rename(temporary.c_str(), stateFile_.c_str());
    }

    void Shown()
    {
        shown_ = true;
        Write();
    }

    void NotePalette(QWidget* palette)
    {
        if (QWidget* red = GetDlgItem(palette, IDC_COLOR_FIRST + 13))
            extra_["cell13"] = Box(red);
        Write();
    }

protected:
    void resizeEvent(QResizeEvent* event) override
    {
        QDialog::resizeEvent(event);
        layout_.Resize(width(), height());
        Write();
    }

private:
    void Build()
    {
        auto* gradient = Place(this, new CLabel(this), IDC_GRADIENT, QRect(10, 10, 100, 20));
        gradient->SetBackground(RGB(0, 0, 0), RGB(200, 100, 0), true);
        auto* link = Place(this, new CMyHyperLink(this), IDC_LINK, QRect(120, 10, 200, 20));
        link->setText("https://www.example.com/");
        slider_ = Place(this, new CMyMacSliderCtrl(this), IDC_SLIDER, QRect(10, 40, 200, 30));
        slider_->SetRange(0, 100);
        slider_->SetThumbColor(RGB(0, 200, 0));
        colour_ = Place(this, new CColorBtn(this), IDC_COLOR, QRect(220, 40, 60, 24));
        auto* choices = Place(this, new CChoiceWindowBtn(this), IDC_CHOICES, QRect(290, 40, 28, 24));
        choices->AddChoice("JPEG", 1);
        choices->AddChoice("PNG", 0);
        number_ = Place(this, new CNumericEdit(this), IDC_NUMBER, QRect(10, 80, 100, 24));
        connect(number_, &QLineEdit::textChanged, this, [this] { Write(); });
        auto* icons = Place(this, new CSmallIconComboBox(this), IDC_ICONS, QRect(120, 80, 60, 24));
        HINSTANCE module = RegisterStringTable("ControlsSample", nullptr, 0);
        for (UINT id : {1u, 2u}) {
            QImage picture(16, 16, QImage::Format_ARGB32);
            picture.fill(id == 1 ? Qt::red : Qt::blue);
            RegisterIconGroup(module, id, {picture});
            icons->AddIcon(module, id);
        }
        snake_ = Place(this, new CEZSnakeCtrl(this), IDC_SNAKE, QRect(10, 110, 200, 12));
        auto* list = Place(this, new CHScrollListBox(this), IDC_LIST, QRect(10, 130, 200, 120));
        for (const char* line : {"Short", "A line that is a good deal wider than the list box that shows it"})
            list->AddString(line);
        auto* ok = Place(this, new QPushButton("OK", this), IDOK, QRect(330, 266, 80, 24));
        connect(ok, &QPushButton::clicked, this, &QDialog::accept);
        connect(colour_, &QPushButton::clicked, this, [this] { Write(); });
    }

    std::string stateFile_;
    bool shown_ = false;
    std::string scrolls_;
    std::map<std::string, std::string> extra_;
    DialogLayout layout_;
    CMyMacSliderCtrl* slider_ = nullptr;
    CColorBtn* colour_ = nullptr;
    CNumericEdit* number_ = nullptr;
    CEZSnakeCtrl* snake_ = nullptr;
};

// Notes where the palette's cells are once it shows.
class PaletteWatcher : public QObject {
public:
    explicit PaletteWatcher(SampleDialog* dialog) : dialog_(dialog) {}

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show)
            if (auto* palette = dynamic_cast<CColorBtnDlg*>(watched))
                QTimer::singleShot(200, dialog_, [this, palette] { dialog_->NotePalette(palette); });
        return false;
    }

private:
    SampleDialog* dialog_;
};

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: controls_sample STATE-FILE\n");
        return 2;
    }
    Application app(argc, argv);
    SampleDialog dialog(argv[1]);
    PaletteWatcher watcher(&dialog);
    app.installEventFilter(&watcher);
    dialog.show();
    // Once the window is on the screen, its controls' places are known.
    QTimer::singleShot(500, &dialog, [&dialog] { dialog.Shown(); });
    return dialog.exec() == QDialog::Accepted ? 0 : 1;
}

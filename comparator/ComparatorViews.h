#pragma once
// The parts of one comparator view: CComparatorViewWnd frames an image view CCImageView (red
// frame while it is the active view), takes a dropped file, shows the context menu and tells
// the comparator when it was resized; CCImageView is the shared image view with an owned
// picture, a colour manager and scrolling that follows the other views under pan lock;
// CCompareMenu is the property strip under the view, a read-only rich text with a previous
// and a next button.
//
// Threads: user-interface thread only.

#include "imageview/ImageView.h"
#include "platform/ui/Window.h"

#include <QWidget>

#include <memory>
#include <string>

class CImageBar;
class CLumvexColorManager;
class COptions;
class CComparatorViewWnd;
class QPushButton;
class QTextEdit;

// Sent (posted) to the comparator after a view window was resized.
enum : UINT { WM_COMPARE_VIEWSIZED = WM_USER + 500 };

class CCImageView : public ImageView {
public:
    CCImageView(CComparatorViewWnd* parent, COptions* options);
    ~CCImageView() override;

    // Takes the picture (null: none) and frees the previous one.
    void SetImage(Image* picture, DWORD flags);
    Image* GetPicture() const { return picture_.get(); }
    CLumvexColorManager* GetColorManager() const { return colorManager_.get(); }
    bool IsColorManaged() const { return colorManaged_; }

    // Places the image window centred in the parent's client area inset by 4 pixels.
    void FitImageWindow();
    // A scroll of this view alone.
    POINT ScrollByPlain(int dx, int dy);

    POINT ScrollBy(int dx, int dy) override;
    // The paint goes through the view's colour manager while colour management is on.
    bool PrepareColourMatch(icm::IcmContext* dc) override;
    LRESULT OnButtonDown(int x, int y, DWORD keys) override;

private:
    void ReleasePicture();

    CComparatorViewWnd* parent_;
    COptions* options_;
    std::unique_ptr<Image> picture_;
    std::unique_ptr<CLumvexColorManager> colorManager_;
    bool colorManaged_ = false;
};

class CComparatorViewWnd : public QWidget {
public:
    CComparatorViewWnd();
    ~CComparatorViewWnd() override;

    // Makes the window a child of the bar and its image view (the options must be set first).
    bool CreateViewWindow(CImageBar* bar);
    void SetOptions(COptions* options) { options_ = options; }
    CCImageView* GetView() const { return view_.get(); }
    CImageBar* GetBar() const { return bar_; }

    int index = 0;
    int entryIndex = -1;
    int panLock = 0;
    QColor background{Qt::black};
    QColor FrameColour() const;

    void SaveCentre();
    void RecentreOnSavedPosition();
    void ScrollAllViews(int dx, int dy);
    double CentreX() const { return centreX_; }
    double CentreY() const { return centreY_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    std::unique_ptr<CCImageView> view_;
    CImageBar* bar_ = nullptr;
    COptions* options_ = nullptr;
    double centreX_ = 0.5;
    double centreY_ = 0.5;
};

class CCompareMenu : public QWidget {
public:
    CCompareMenu();

    bool CreateStrip(CImageBar* bar);
    void SetIndex(int i) { index_ = i; }
    int GetIndex() const { return index_; }

    // A text that begins "{\rtf1 " is shown as rich text.
    void SetText(const std::string& text);
    const std::string& GetText() const { return text_; }
    // The text's length times the font's average (or widest) character width; the line height.
    int MeasureTextWidth(bool average) const;
    int GetLineHeight() const;

    QPushButton* NextButton() const { return next_; }
    QPushButton* PreviousButton() const { return previous_; }
    QTextEdit* Edit() const { return edit_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QPushButton* next_ = nullptr;
    QPushButton* previous_ = nullptr;
    QTextEdit* edit_ = nullptr;
    CImageBar* bar_ = nullptr;
    int index_ = -1;
    std::string text_;
};

#pragma once
// CViewFilterCtrl: the strip across the top of the browser's file-list pane, always 28 pixels
// high. It holds the path box and, while the window is in full screen, a button that leaves
// full screen. In selective browsing the path box is hidden and the strip paints the line that
// describes the selection, in bold on a gradient, with a tooltip that repeats it; otherwise the
// description goes into the path box.
//
// Threads: the user-interface thread.

#include <QWidget>

#include <string>

class CPathBox;
class CViewFilter;
class IViewFilterBrowser;
class QPushButton;

class CViewFilterCtrl : public QWidget {
public:
    static constexpr int kHeight = 28;

    CViewFilterCtrl(CViewFilter* filter, IViewFilterBrowser* browser);
    ~CViewFilterCtrl() override;

    // Made as a child of the parent with the control id; the path box and the hidden exit
    // button with it.
    void Create(QWidget* parent, int id);
    static int GetHeight() { return kHeight; }
    CPathBox* GetPathBox() const { return pathBox_; }
    // Brings the strip in line with the view filter's selection and mode.
    void UpdateText();
    bool PathBoxHasFocus() const;
    void SetExitButtonVisible(bool show);
    bool IsExitButtonVisible() const { return exitButton_; }
    int GetExitButtonWidth() const { return buttonWidth_; }
    QPushButton* GetExitButton() const { return button_; }
    const std::string& GetShownDescription() const { return description_; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool event(QEvent* event) override;

private:
    void LayOut();

    CViewFilter* filter_;
    IViewFilterBrowser* browser_;
    CPathBox* pathBox_ = nullptr;
    QPushButton* button_ = nullptr;
    std::string description_;
    bool exitButton_ = false;
    int buttonWidth_ = 0;
};

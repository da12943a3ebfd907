#pragma once
// The about box (dialog 100): icon, product name, version and maker. A hidden word entry
// below the visible area has the focus; a code word followed by Enter grows the box and
// turns a blue solid above the extruded credit text in an OpenGL view. User-interface thread
// only.

#include "platform/ui/Dialogs.h"

#include <QOpenGLWidget>
#include <QTimer>

#include <string>

// The turning scene; each timer tick turns it 2 degrees.
class CreditsView : public QOpenGLWidget {
public:
    CreditsView(std::string credit, QWidget* parent);
    static constexpr int kTickMs = 16;
    bool IsRunning() const { return timer_.isActive(); }
    void Stop() { timer_.stop(); }
    float Angle() const { return angle_; }

protected:
    void paintGL() override;

private:
    std::string credit_;
    QTimer timer_;
    float angle_ = 0.0f;
};

class AboutDialog : public DialogBase {
public:
    enum : int { IDD = 100 };
    explicit AboutDialog(QWidget* parent = nullptr);
    ~AboutDialog() override;

    // The credit name a code word selects (exact letter case); "" for any other text.
    static std::string CreditFor(const std::string& word);

    void OnOK() override;
    void OnCancel() override;
    // Null until a code word was accepted, and on a display without OpenGL.
    CreditsView* Credits() const { return credits_; }
    bool Started() const { return started_; }

private:
    CreditsView* credits_ = nullptr;
    bool started_ = false;
};

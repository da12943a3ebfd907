#pragma once
// The window that plays a stand-alone show: each slide composed at the window's size (the
// background colour, the header and footer in bands along the top and bottom, the picture
// fitted between them, the caption over the picture's foot), changed after the record's display
// time (or on a key in manual advance) through the incoming slide's transition, in the record's
// order, once or again and again; the background sound and each slide's own sound played
// beside it. A screen saver ends at the first key, click or move of the pointer.
//
// Pictures are decoded from the package when their slide is composed and not kept.
//
// Threads: user-interface thread only.

#include "creators/album/player/ReelShow.h"
#include "creators/album/player/ReelSounds.h"
#include "platform/media/MediaGraph.h"
#include "platform/resources/Resources.h"
#include "platform/ui/Window.h"

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <map>
#include <memory>
#include <string>
#include <vector>

class PackageFile;

class ReelWindow : public QWidget, public MessageHandler {
public:
    // The package and the show outlive the window. screenSaverInput: input ends the show.
    ReelWindow(PackageFile& package, const ReelShow& show, bool screenSaverInput, QWidget* parent = nullptr);
    ~ReelWindow() override;

    // Starts at the first slide of the order (call once the window has its size).
    void Start();
    void Next();
    void Previous();

    // For tests: the slide shown (its index in the show), the order, what the window shows.
    int CurrentSlide() const;
    const std::vector<int>& Order() const { return order_; }
    const QImage& Shown() const { return shown_; }
    bool InTransition() const { return frames_.isActive(); }
    const ReelSounds& Sounds() const { return sounds_; }

    LRESULT WindowProc(Message& message) override;

    // The slide composed on a surface of that size: background, texts and picture.
    QImage ComposeSlide(int slide, const QSize& size);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void BuildOrder();
    void ShowPosition(int position, bool withTransition);
    void OnDelay();
    void OnFrame();
    void AtOrderEnd();
    void PlaySlideSound(int slide);
    void StartBackground();
    void OnSoundEnded(WPARAM which);
    // The item's sound file, written on first use only: a show that goes round for hours
    // keeps one copy of each sound.
    std::string SoundFile(int item, const std::string& name);
    int TransitionOf(int slide);

    PackageFile& package_;
    const ReelShow& show_;
    const bool screenSaverInput_;
    ReelSounds sounds_;
    std::vector<int> order_;
    int position_ = 0;
    bool started_ = false;
    bool ending_ = false;
    QImage shown_;
    QImage from_;
    QImage to_;
    int transition_ = -1;
    int frame_ = 0;
    int frameCount_ = 1;
    QTimer delay_;
    QTimer frames_;
    MediaGraph background_;
    MediaGraph slideSound_;
    std::string backgroundPath_;
    std::map<int, std::string> soundFiles_;
    QPoint firstPointer_{-1, -1};
};

// The player's texts, by id.
enum : UINT {
    IDS_REEL_DAMAGED = 1,
    IDS_REEL_NO_SETTINGS = 2,
    IDS_REEL_CANNOT_READ = 3,
    IDS_REEL_TITLE = 4,
};
HINSTANCE ReelResources();

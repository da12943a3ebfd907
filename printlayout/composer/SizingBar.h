#pragma once
// The resizable docking bars of the main frame as Qt docks: each keeps three sizes
// (docked horizontally, docked vertically, floating) stored as the 24-byte value
// "<prefix>-<control id>" (six little-endian int32), and the frame's layout is kept as the
// value "ControlBar" beside them, restored only when every bar it names still exists.
//
// User-interface thread only.

#include <QDockWidget>
#include <QSize>

#include <string>
#include <vector>

class QMainWindow;

class CSizingControlBar : public QDockWidget {
public:
    static constexpr int kMinWidth = 33;
    static constexpr int kMinHeight = 32;

    // Registers itself in the bar list; all three sizes start at defaultSize.
    CSizingControlBar(const QString& title, QMainWindow* parent, std::vector<CSizingControlBar*>* bars,
                      QSize defaultSize, unsigned id);
    ~CSizingControlBar() override;

    unsigned Id() const { return id_; }
    // The list's owner goes first: the bar no longer leaves the list as it is destroyed.
    void ForgetList() { bars_ = nullptr; }
    QSize HorizontalSize() const { return horizontal_; }
    QSize VerticalSize() const { return vertical_; }
    QSize FloatingSize() const { return floating_; }
    // Takes the bar's present size into the size of its present state.
    void CaptureSize();

    // Missing or wrong-sized values leave the sizes as they are.
    bool LoadSizes(const std::string& key, const std::string& prefix);
    bool SaveSizes(const std::string& key, const std::string& prefix) const;

private:
    std::vector<CSizingControlBar*>* bars_;
    unsigned id_;
    QSize horizontal_, vertical_, floating_;
};

void LoadAllBarSizes(const std::vector<CSizingControlBar*>& bars, const std::string& key, const std::string& prefix);
void SaveAllBarSizes(const std::vector<CSizingControlBar*>& bars, const std::string& key, const std::string& prefix);

// The frame's layout under "ControlBar": the names of its bars, then Qt's state.
bool SaveBarState(const QMainWindow& frame, const std::string& key, const std::string& name);
// True when the saved layout exists and every bar it names is a dock of the frame.
bool CheckBarState(const QMainWindow& frame, const std::string& key, const std::string& name);
bool LoadBarState(QMainWindow& frame, const std::string& key, const std::string& name);
// Gives the docked bars their stored thickness.
void ApplyBarSizes(QMainWindow& frame, const std::vector<CSizingControlBar*>& bars);

#pragma once
// The history drop-downs of the Undo and Redo buttons: a list of the steps, newest first, with
// a caption counting the steps chosen. Moving the mouse chooses every line from the first to
// the one under it; releasing the button over line n performs n + 1 steps.

#include <QListWidget>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QLabel;

class CUndoListBox : public QListWidget {
public:
    explicit CUndoListBox(QWidget* parent);
    std::function<void(int row)> onHover;
    std::function<void(int row)> onRelease;

protected:
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

class CUndoPopup : public QWidget {
public:
    enum : int { kUndo = 0, kRedo = 1 };
    // run performs that many steps; the popup's owner closes it afterwards.
    CUndoPopup(int mode, const std::vector<std::string>& lines, std::function<void(int steps)> run,
               QWidget* parent = nullptr);

    CUndoListBox* List() const { return list_; }
    QString Caption() const;
    // Chooses the lines up to row and shows the count.
    void ChooseUpTo(int row);

private:
    int mode_;
    CUndoListBox* list_;
    QLabel* caption_;
    std::function<void(int)> run_;
};

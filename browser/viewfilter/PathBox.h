#pragma once
// CPathBox: the browser's address field above the file list. An editable combo box that shows
// the browsed folder with its icon, keeps the visited folders from one run to the next
// ("HistPaths"), completes typed paths from the file system's folders, and browses to a typed
// or chosen folder. Tab, Enter, Esc and F4 are taken before the window's shortcuts see them.
// Paths stay as typed: POSIX paths with '/'.
//
// Threads: the user-interface thread.

#include <QComboBox>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <string>

class IViewFilterBrowser;
class QCompleter;

// The combo box of the path box; it tells when its list opens and closes.
class CMyComboBoxEx : public QComboBox {
public:
    explicit CMyComboBoxEx(QWidget* parent) : QComboBox(parent) {}
    void showPopup() override;
    void hidePopup() override;
    bool IsDroppedDown() const { return dropped_; }

    std::function<void()> onDroppedDown;
    std::function<void()> onClosedUp;

private:
    bool dropped_ = false;
};

class CPathBox : public QWidget {
public:
    static constexpr int kMaxHistory = 20;

    // Loads the history; browser may be null (no history checks, no browsing).
    CPathBox(IViewFilterBrowser* browser, QWidget* parent);
    // Empties the list when "ClearHistoryOnExit" is set, then saves the first 20 items.
    ~CPathBox() override;

    // The path becomes the current path; in folder mode (1) with exactly one folder browsed it
    // goes to the top of the list, otherwise it only becomes the edit text.
    void SetCurrentPath(const std::string& path, std::uint32_t mode, int icon);
    void AddCurrentPathToList(int icon);
    void ShowDropDown(bool open);
    bool IsDroppedDown() const;
    void CancelEdit();
    // Browses to the folder; false (after telling the user) when it cannot be browsed.
    bool Navigate(const std::string& path);

    CMyComboBoxEx* Combo() const { return combo_; }
    const std::string& CurrentPath() const { return currentPath_; }
    // The settings key of the history (the browser's options key).
    std::string HistoryKey() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    // The key's action; false for keys the box leaves alone.
    bool HandleKey(int key, Qt::KeyboardModifiers modifiers);
    void OnActivated(int index);
    void OnClosedUp();
    void FillIcons();
    QIcon IconForPath(const std::string& path, bool open);
    bool KeepInHistory(const std::string& path);
    bool InSingleFolderMode() const;

    IViewFilterBrowser* browser_;
    CMyComboBoxEx* combo_;
    QCompleter* completer_;
    bool inCancel_ = false;
    bool inSelect_ = false;
    std::string currentPath_;
};

#pragma once
// The pop-up browser's tool bar: buttons, tips, labels and option letters from a module's tool
// bar and string tables, four text modes, the customise dialog, and (CMyToolBarEx) 32-bit
// icons in normal, hot and disabled looks.
//
// A button's string is "prompt\ntip\noption letters\nlabel"; an empty label takes the tip,
// and a label still empty is one blank. Option letters: H hidden at start, D drop-down,
// R check group, C check, G group, W whole drop-down, L label in selective mode, N fixed (the
// customise dialog cannot remove it).
//
// Threads: user-interface thread only.

#include "platform/base/Types.h"
#include "platform/resources/Resources.h"

#include <QImage>
#include <QToolBar>

#include <map>
#include <string>
#include <vector>

class CommandTarget;
class QDialog;
class QToolButton;

namespace veltora {

// Button styles from the option letters.
enum : BYTE {
    kStyleCheck = 2,
    kStyleGroup = 4,
    kStyleCheckGroup = 6,
    kStyleDropDown = 8,
    kStyleWholeDropDown = 0x80,
};
enum : BYTE { kStateEnabled = 4 };

struct ToolButtonRecord {
    int image = 0;
    UINT command = 0;
    BYTE state = 0;
    BYTE style = 0;
    bool hidden = false;
    std::string label; // at most 39 bytes
    std::string tip;   // at most 39 bytes
    bool selectiveLabel = false;
    bool fixed = false;
};

// The record of one command from its string; the running image index is the caller's.
ToolButtonRecord ButtonRecordFromString(UINT command, const char* text);

// A button's width for the text mode, the image width and the label's measured width.
int ButtonWidth(const ToolButtonRecord& record, int textMode, int imageWidth, int labelWidth);

// The customise list's text: the label (the tip when it is empty) without its first '&'.
std::string CustomizeLabel(const ToolButtonRecord& record);

// The looks of a straight-alpha 32-bit icon, premultiplied for blending: disabled is the
// square root of the luminance in every channel, hot every channel to the power 1.4.
enum class IconLook { Normal, Hot, Disabled };
QImage IconInLook(const QImage& icon, IconLook look);

} // namespace veltora

class CMyToolBar : public QToolBar {
public:
    explicit CMyToolBar(QWidget* parent = nullptr);

    // Takes the tool bar table of the module under the id; the user may customise the bar.
    BOOL Create(QWidget* parent, HINSTANCE instance, UINT resourceId);
    // The buttons and records from the tool bar and string tables; hidden-at-start buttons
    // keep their records. False when the module has no such tool bar.
    bool LoadButtons();
    // The previous value.
    BOOL SetLargeImages(BOOL large);
    void SetTextMode(int mode);
    void SetLabels(BOOL labels) { SetTextMode(labels ? 2 : 0); }
    int TextMode() const { return textMode_; }
    void SetCommandUpdates(bool on) { updates_ = on; }
    // Enables each button as the target's update handlers say (a command without a handler
    // is disabled); nothing while updates are off.
    void UpdateCommandStates(CommandTarget* target);

    const std::vector<veltora::ToolButtonRecord>& Records() const { return records_; }
    QAction* CommandAction(UINT command) const;
    // The button shown for the command, null when it is not on the bar.
    QToolButton* Button(UINT command) const;
    int ImageSize() const { return large_ ? 24 : 16; }

    // The customise dialog over the bar (not yet run); fixed buttons stay, a floating bar
    // changes nothing, Reset brings back the first buttons; no help button.
    QDialog* MakeCustomizeDialog();
    // The buttons of the records in order, without the hidden-at-start ones.
    void ResetButtons();
    bool IsFloatingNow() const { return floating_; }

protected:
    // A floating CMyToolBar shows no labels and gets them back when docked again.
    virtual void OnFloatingChanged(bool floating);
    virtual QIcon ButtonIcon(const veltora::ToolButtonRecord& record) const;
    void RecomputeSizes();
    HINSTANCE Instance() const { return instance_; }

private:
    bool LabelShown(const veltora::ToolButtonRecord& record) const;

    HINSTANCE instance_ = nullptr;
    UINT resourceId_ = 0;
    int textMode_ = 2;
    bool updates_ = false;
    bool large_ = true;
    bool floating_ = false;
    int savedMode_ = -1;
    std::vector<veltora::ToolButtonRecord> records_;
    std::map<UINT, QAction*> actions_;
};

class CMyToolBarEx : public CMyToolBar {
public:
    using CMyToolBar::CMyToolBar;
    void MapCommandToIcon(UINT command, UINT iconId) { icons_[command] = iconId; }
    // The icons of the mapped commands at the current image size; a command whose icon has
    // no picture of exactly that size shows none.
    void BuildPlaceholderLists();

protected:
    // Keeps its text mode when floating.
    void OnFloatingChanged(bool) override {}
    QIcon ButtonIcon(const veltora::ToolButtonRecord& record) const override;

private:
    std::map<UINT, UINT> icons_;
};

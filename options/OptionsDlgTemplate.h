#pragma once
// COptionsDlgTemplate: the base of every page of the Options dialog, here and in other
// subsystems. A page reads its values from the window's option areas once, when its window is
// made, keeps each value as loaded beside the value as edited, and on OK writes back only what
// differs, which marks the page modified. Its window is a child of the frame, built from the
// page's own dialog template.
//
// Threads: user-interface thread only; every option access holds that area's lock for the one
// access only.

#include "core/Handles.h"
#include "core/Options.h"
#include "core/ProgramHelp.h"
#include "platform/base/Types.h"
#include "platform/ui/Dialogs.h"

#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

class QRect;

// A value as loaded and as edited.
template <class T> struct Kept {
    T loaded{};
    T value{};
    void Load(const T& v) { loaded = value = v; }
    // A stored value outside the range shows at its nearest end and is written back so.
    void LoadClamped(const T& v, const T& low, const T& high)
    {
        loaded = v;
        value = v < low ? low : high < v ? high : v;
    }
    bool Changed() const { return !(loaded == value); }
};

// A check box over one switch of an option area, with its default.
struct BoundSwitch {
    int control;
    std::function<int(COptions&)> read;
    std::function<void(COptions&, int)> write;
    int defaultValue;
    Kept<int> kept{};
};

// The switch member of the area that getter hands out.
template <class Area>
BoundSwitch BindSwitch(int control, LockedSharedPtr<Area> (COptions::*getter)(), int Area::*member, int defaultValue)
{
    return {control,
            [getter, member](COptions& options) {
                LockedSharedPtr<Area> area = (options.*getter)();
                LockHolder<Area> holder(area);
                return holder.Get()->*member ? 1 : 0;
            },
            [getter, member](COptions& options, int value) {
                LockedSharedPtr<Area> area = (options.*getter)();
                LockHolder<Area> holder(area);
                holder.Get()->*member = value;
            },
            defaultValue};
}

class COptionsDlgTemplate : public DialogBase {
public:
    COptionsDlgTemplate(QWidget* parent, COptions* options, int pageNumber, UINT titleId);

    int PageNumber() const { return pageNumber_; }
    const std::string& Title() const { return title_; }
    COptions* Options() const { return options_; }
    int IsModified() const { return modified_; }
    bool IsCreated() const { return created_; }

    // Makes the page's window from its template as a hidden child of frame over rect, then
    // initialises it (LoadPage once). Nothing when it exists.
    void Create(QWidget* frame, const QRect& rect);

    BOOL OnInitDialog() override;
    // Members to controls (false) or controls to members (true).
    void UpdateData(bool fromControls) { DoDataExchange(fromControls); }

    virtual void LoadPage() = 0;
    virtual void StorePage() = 0;
    virtual void ResetPage() = 0;
    // Nonzero when the page may be left.
    virtual BOOL ValidatePage() { return TRUE; }
    virtual int AddChangeFlags(int flags) = 0;

protected:
    virtual void DoDataExchange(bool /*fromControls*/) {}
    // Runs once the controls exist, before the first LoadPage: lists, ranges, replaced controls.
    virtual void PrepareControls() {}
    // The page's pop-up help, by control.
    void SetHelpTable(std::vector<ControlHelpTopic> table) { help_ = std::move(table); }

    void SetModified() { modified_ = 1; }
    // Writes the edited value through write when it differs from the loaded one.
    template <class T, class Write> void StoreKept(const Kept<T>& kept, Write write)
    {
        if (kept.Changed()) {
            write(kept.value);
            modified_ = 1;
        }
    }

    // Data exchange helpers; a missing control leaves the member alone.
    void ExchangeCheck(bool fromControls, int id, int& value);
    void ExchangeRadio(bool fromControls, std::initializer_list<int> ids, int& index);
    void ExchangeComboIndex(bool fromControls, int id, int& index);
    void ExchangeText(bool fromControls, int id, std::string& text);

    // Pages made mostly of check boxes keep them here: loaded, exchanged, stored (each write
    // marks the page modified) and reset together.
    std::vector<BoundSwitch>& Switches() { return switches_; }
    void LoadSwitches();
    void ExchangeSwitches(bool fromControls);
    void StoreSwitches();
    void ResetSwitches();

private:
    int pageNumber_;
    std::string title_;
    COptions* options_;
    int modified_ = 0;
    bool created_ = false;
    std::vector<ControlHelpTopic> help_;
    std::vector<BoundSwitch> switches_;
};

// Reads or changes one option area under its lock for the one call.
template <class Area, class F> auto WithArea(LockedSharedPtr<Area> handle, F f)
{
    LockHolder<Area> area(handle);
    return f(*area.Get());
}

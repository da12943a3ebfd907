#pragma once
// CSearchRationalDlg: one value of a rational search condition (an exposure time, say) as a
// numerator, a denominator and a sign, with a live preview. OK waits for a denominator other
// than 0, and a 0 typed as denominator puts the previous one back.
//
// Threads: user-interface thread only.

#include "platform/ui/Dialogs.h"

#include <cstdint>

enum : int {
    IDD_SEARCH_RATIONAL = 208,
    IDC_RATIONAL_PREVIEW = 3695,
    IDC_RATIONAL_NUMERATOR = 3696,
    IDC_RATIONAL_NEGATIVE = 3697,
    IDC_RATIONAL_DENOMINATOR = 3540,
};

class CSearchRationalDlg : public DialogBase {
public:
    // Both parts are kept as their absolute values; the sign is the negative flag.
    CSearchRationalDlg(QWidget* parent, std::int32_t numerator, std::int32_t denominator, bool negative);

    BOOL OnInitDialog() override;
    void OnControlNotify(int id, WORD code) override;
    bool OnCommand(UINT id) override;

    // The dialog's one update step: takes the parts and the sign, and with a denominator other
    // than 0 shows the preview and enables OK.
    void Apply(std::int32_t numerator, std::int32_t denominator, bool negative);

    std::int32_t Numerator() const { return numerator_; }
    std::int32_t Denominator() const { return denominator_; }
    bool IsNegative() const { return negative_; }

private:
    // The edits' values; false for an empty edit.
    bool ReadEdit(int id, std::int32_t* value);
    void WriteEdit(int id, std::int32_t value);
    bool NegativeTicked();

    std::int32_t numerator_;
    std::int32_t denominator_;
    bool negative_;
    bool writing_ = false;
};

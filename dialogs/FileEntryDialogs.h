#pragma once
// Small modal dialogs around files: the archive password, the Open dialog with a caller's check
// box, and the image basket's delete question.
//
// Threads: user-interface thread only; AskArchivePassword may be called from any thread.

#include "platform/base/Types.h"
#include "platform/ui/Dialogs.h"

#include <QFileDialog>

#include <string>

class QCheckBox;

enum : DWORD { OFN_READONLY = 0x00000001 };

enum : int {
    IDD_ARC_PASSWORD = 222,
    IDD_IMAGE_BASKET_DELETE = 10082,
};

// The password stays in this object and in the archive's cache for the run; it is never
// written anywhere.
class CArcPasswordDlg : public DialogBase {
public:
    explicit CArcPasswordDlg(QWidget* parent);

    void SetPrompt(const std::string& text) { prompt_ = text; }
    // Empty after Cancel.
    const std::string& GetPassword() const { return password_; }

    BOOL OnInitDialog() override;
    void OnOK() override;
    // Ends with 0, as the archive cache expects of a declined question.
    void OnCancel() override;
    void OnControlNotify(int id, WORD code) override;

private:
    std::string prompt_;
    std::string password_;
};

// The archive cache's question through CArcPasswordDlg, on the user-interface thread, owned
// by the program's first visible frame; false when cancelled or left empty.
bool AskArchivePassword(const std::string& text, std::string* password);

// The Open (or Save) dialog whose read-only box carries the caller's caption; the box's state
// comes back as the read-only flag.
class CCheckBoxFileDialog : public QFileDialog {
public:
    CCheckBoxFileDialog(bool open, const char* defaultExtension, const char* fileName, DWORD flags,
                        const char* filter, QWidget* parent);

    void SetCheckBoxText(const std::string& text);
    int DoModal();
    std::string GetPathName() const;
    // OFN_READONLY when the box was ticked.
    DWORD GetFlags() const;
    QCheckBox* CheckBox() const { return check_; }

private:
    QCheckBox* check_;
    DWORD flags_;
};

class CImageBasketDeleteDialog : public DialogBase {
public:
    explicit CImageBasketDeleteDialog(QWidget* parent);

    // 1: delete the files for good; 0: only take them out of the basket.
    int deletePermanently = 0;

    BOOL OnInitDialog() override;
    void OnOK() override;
};

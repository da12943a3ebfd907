#pragma once
// The date controls of the browser's dialogs and panes: CDBDateEdit, a read-only field that
// shows one date or "---", and CDBDateTimeCtrl, a date and time picker that can also hold no
// date. Both copy their date with Ctrl+C; the picker pastes one with Ctrl+V.
//
// Threads: user-interface thread only.

#include "platform/base/Types.h"

#include <QDateTimeEdit>
#include <QLineEdit>

#include <optional>
#include <string>

enum : int {
    ID_DATE_COPY = 2487,
    ID_DATE_PASTE = 2488,
};

QDateTime DateTimeFromSystemTime(const SYSTEMTIME& st);
SYSTEMTIME SystemTimeFromDateTime(const QDateTime& time);

class CDBDateEdit : public QLineEdit {
public:
    explicit CDBDateEdit(QWidget* parent = nullptr);

    // Keeps the date and shows the text, or, with an empty text, the date in the locale's
    // short date and time; with no date shows "---".
    void SetDate(const std::optional<SYSTEMTIME>& date, const std::string& text = {});
    const std::optional<SYSTEMTIME>& GetDate() const { return date_; }
    void CopyDate();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    std::optional<SYSTEMTIME> date_;
};

class CDBDateTimeCtrl : public QDateTimeEdit {
public:
    explicit CDBDateTimeCtrl(QWidget* parent = nullptr);

    // None shows "---" (the lowest date of the control stands for it).
    void SetDate(const std::optional<SYSTEMTIME>& date);
    std::optional<SYSTEMTIME> GetDate() const;
    void CopyDate();
    // A date read from the clipboard's text; false, nothing changed, when it holds none.
    bool PasteDate();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
};

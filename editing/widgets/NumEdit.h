#pragma once
// CNumEdit: an edit box that lets through only number-like input: digits, one point (when
// allowed) and one leading minus sign (when allowed), the sign only at the start. A typed
// character replaces the selection, so a point or sign inside the selection does not count.
//
// DcObjectSaver: puts back the pen, brush and font a drawing routine found on a painter.
//
// Threads: user-interface thread only.

#include <QBrush>
#include <QFont>
#include <QLineEdit>
#include <QPen>

class QPainter;

class CNumEdit : public QLineEdit {
public:
    enum : int {
        kAllowDecimal = 0x1,
        kAllowNegative = 0x2,
    };

    explicit CNumEdit(int flags, QWidget* parent = nullptr);

    bool SubclassDlgItem(int id, QWidget* dialog);

    // Whether the character would be let through at the current text and selection.
    bool Accepts(QChar c) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool allowDecimal_;
    bool allowNegative_;
};

class DcObjectSaver {
public:
    explicit DcObjectSaver(QPainter& painter);
    ~DcObjectSaver() { Restore(); }
    DcObjectSaver(const DcObjectSaver&) = delete;
    DcObjectSaver& operator=(const DcObjectSaver&) = delete;

    // Once: what changed since the saving is put back.
    void Restore();

private:
    QPainter& painter_;
    QPen pen_;
    QBrush brush_;
    QFont font_;
    bool armed_ = true;
};

#pragma once
// The text entry of the generators' band and card texts: the words, font, size, colour and
// alignment of a text tool's text object, left in its "TextObject". Mode 1 (captions) also
// offers the fields a caption may hold, inserted as "<Name>".
//
// Used on the user-interface thread only.

#include <QDialog>

class CTextObject;
class CTool;
class QComboBox;
class QDoubleSpinBox;
class QFontComboBox;
class QPlainTextEdit;
class QPushButton;

class GeneratorTextEntryDialog : public QDialog {
public:
    GeneratorTextEntryDialog(CTextObject& text, int mode, QWidget* parent = nullptr);

    // The dialog's values into the text object.
    void Apply();

private:
    CTextObject& text_;
    QPlainTextEdit* edit_;
    QFontComboBox* font_;
    QDoubleSpinBox* size_;
    QComboBox* alignment_;
    QPushButton* colorButton_;
    unsigned color_;
};

// Runs the entry on the tool's text object; 1 after OK, 0 after Cancel or for a tool without
// text.
int GeneratorTextEntry(CTool* tool, int mode, QWidget* parent);

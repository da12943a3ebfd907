#include "batch/ConfirmDialog.h"

#include "batch/BatchResources.h"
#include "platform/base/Text.h"
#include "platform/resources/Resources.h"
#include "platform/ui/DialogTemplates.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ImageResources.h"

#include <QLabel>
#include <QVariant>
#include <QWidget>

namespace {

constexpr int kAnswerButtons[] = {4206, 4207, 4208, 4209};

std::string Cut(const std::string& text, std::size_t bytes)
{
    return text.substr(0, Utf8CutLength(text.c_str(), text.size(), bytes));
}

ConfirmRecord* RecordOf(HWND dialog)
{
    QWidget* widget = WidgetFromHandle(dialog);
    return widget ? static_cast<ConfirmRecord*>(widget->property("confirmRecord").value<void*>()) : nullptr;
}

void Initialise(HWND dialog, ConfirmRecord* record)
{
    QWidget* widget = WidgetFromHandle(dialog);
    widget->setProperty("confirmRecord", QVariant::fromValue(static_cast<void*>(record)));
    if (auto* icon = qobject_cast<QLabel*>(GetDlgItem(widget, 4211)))
        icon->setPixmap(LoadSystemIcon(IDI_QUESTION).pixmap(32, 32));
    SetDlgItemText(widget, 4210, record->text.c_str());
    widget->setWindowTitle(QString::fromStdString(record->caption));
}

std::intptr_t ConfirmDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        Initialise(dialog, reinterpret_cast<ConfirmRecord*>(lParam));
        return TRUE;
    }
    if (message != WM_COMMAND)
        return FALSE;
    const int id = static_cast<int>(wParam & 0xFFFF);
    for (int answer = 0; answer < 4; ++answer)
        if (id == kAnswerButtons[answer]) {
            if (ConfirmRecord* record = RecordOf(dialog))
                record->answer = answer;
            EndDialog(dialog, IDOK);
        }
    return TRUE;  // nothing else ends the question
}

} // namespace

void ConfirmRecord::Set(const std::string& newText, const std::string& newCaption, HINSTANCE newInstance)
{
    text = Cut(newText, 255);
    caption = Cut(newCaption, 79);
    instance = newInstance;
}

void RunConfirmDialog(ConfirmRecord& record, HWND parent)
{
    DialogBoxParam(record.instance ? record.instance : BatchModule(), IDD_CONFIRM, parent, ConfirmDialogProc,
                   reinterpret_cast<LPARAM>(&record));
}

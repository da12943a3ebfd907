#include "app/FileAssociations.h"

#include "app/LumvexApp.h"
#include "platform/base/LastError.h"
#include "platform/files/AtomicFile.h"
#include "platform/shell/Associations.h"
#include "platform/ui/Dialogs.h"

#include <QCheckBox>
#include <QMessageBox>

#include <cstdio>
#include <memory>

namespace {

const char* const kPictureTypes[] = {"image/jpeg", "image/png", "image/gif", "image/bmp", "image/tiff", "image/webp"};

std::string TrimmedAssociation(const std::string& text)
{
    std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

std::string Formatted(UINT textId, const std::string& detail)
{
    const char* format = FindResourceString(AppInstance(), textId);
    std::string pattern = format ? format : "%s";
    std::vector<char> text(pattern.size() + detail.size() + 1);
    std::snprintf(text.data(), text.size(), pattern.c_str(), detail.c_str());
    return text.data();
}

} // namespace

std::vector<std::string> AssociationTypes(const std::string& associationFile)
{
    std::string text;
    std::vector<std::string> types;
    if (files::ReadWholeFile(associationFile, &text, 1 << 20) == ERROR_SUCCESS) {
        for (std::size_t start = 0; start < text.size();) {
            std::size_t end = text.find('\n', start);
            if (end == std::string::npos)
                end = text.size();
            std::string line = TrimmedAssociation(text.substr(start, end - start));
            if (!line.empty() && line[0] != '#')
                types.push_back(line);
            start = end + 1;
        }
        return types;
    }
    return std::vector<std::string>(std::begin(kPictureTypes), std::end(kPictureTypes));
}

std::vector<std::string> TypesOpenedByOthers(const std::vector<std::string>& types)
{
    std::vector<std::string> others;
    for (const std::string& type : types)
        if (shell::DefaultApplicationFor(type) != kDesktopEntryId)
            others.push_back(type);
    return others;
}

int CheckFileAssociations(const std::string& associationFile, int mode, const std::string& programPath,
                          const int* verify, HWND window)
{
    if (!verify || !*verify)
        return 0;
    AssociationQuestion question;
    question.types = TypesOpenedByOthers(AssociationTypes(associationFile));
    question.programPath = programPath;
    if (question.types.empty())
        return 0;
    return PostMessage(window, WM_ASSOCIATION_QUESTION, 0,
                       std::make_unique<PayloadOf<AssociationQuestion>>(std::move(question)))
               ? 1
               : 0;
}

AssociationAnswer AskAboutAssociations(HWND owner, const AssociationQuestion& question)
{
    std::string list;
    for (const std::string& type : question.types)
        list += (list.empty() ? "" : "\n") + type;
    const UINT type = MB_YESNO | MB_ICONQUESTION;
    std::unique_ptr<QMessageBox> box =
        CreateMessageBox(owner, Formatted(IDS_ASSOCIATION_OFFER, list).c_str(), kProductName, type);
    const char* dontAsk = FindResourceString(AppInstance(), IDS_ASSOCIATION_DONT_ASK);
    box->setCheckBox(new QCheckBox(QString::fromUtf8(dontAsk ? dontAsk : "")));
    AssociationAnswer answer;
    int choice = RunMessageBox(*box, type);
    answer.askAgain = !box->checkBox()->isChecked();
    if (choice != IDYES)
        return answer;
    LONG status = MakeDefaultProgram(question.types, question.programPath);
    answer.madeDefault = status == ERROR_SUCCESS;
    if (!answer.madeDefault) {
        std::string reason;
        if (!SystemErrorText(static_cast<DWORD>(status), reason))
            reason = std::to_string(status);
        MessageBox(owner, Formatted(IDS_ASSOCIATION_FAILED, reason).c_str(), kProductName, MB_OK | MB_ICONWARNING);
    }
    return answer;
}

LONG MakeDefaultProgram(const std::vector<std::string>& types, const std::string& programPath)
{
    if (!shell::HasApplicationEntry(kDesktopEntryId)) {
        LONG status = shell::WriteApplicationEntry(kDesktopEntryId, kProductName, programPath, types);
        if (status != ERROR_SUCCESS)
            return status;
    }
    return shell::SetDefaultApplication(kDesktopEntryId, types);
}

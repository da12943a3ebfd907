// The naming routine of the rename tool and the small routines around it. Names are UTF-8:
// case changes and comparisons without case go through QString, so a character of several
// bytes stays whole; positions that limits count are byte positions.

#include "batch/rename/RenameJob.h"

#include "model/DataManagerContext.h"

#include <QString>

#include <algorithm>
#include <climits>
#include <string_view>

namespace {

QString Q(const std::string& text)
{
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

std::string S(const QString& text)
{
    return text.toUtf8().toStdString();
}

// The length of the UTF-8 character that starts at the byte (1 for a stray byte).
std::size_t CharacterLength(const std::string& text, std::size_t at)
{
    const auto lead = static_cast<unsigned char>(text[at]);
    const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
    return std::min(length, text.size() - at);
}

// What follows the last '.', with the '.'; "" when there is none.
std::string DottedExtension(const std::string& name)
{
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? std::string() : name.substr(dot);
}

std::string NumberField(std::int64_t number, int width, bool digits)
{
    if (!digits)
        return NumberToLetters(width, number);
    std::string text = std::to_string(number < 0 ? -number : number);
    if (static_cast<int>(text.size()) < width - (number < 0 ? 1 : 0))
        text.insert(0, static_cast<std::size_t>(width - (number < 0 ? 1 : 0)) - text.size(), '0');
    return number < 0 ? "-" + text : text;
}

// Step 2: the template's '#' runs, '*' and escapes.
std::string FillTemplate(const std::string& tpl, const std::string& current, std::int64_t number, bool digits)
{
    std::string out;
    std::size_t at = 0;
    while (at < tpl.size()) {
        const std::size_t special = tpl.find_first_of("\\#*", at);
        out.append(tpl, at, special == std::string::npos ? std::string::npos : special - at);
        if (special == std::string::npos)
            break;
        at = special + 1;
        if (tpl[special] == '#') {
            const std::size_t end = tpl.find_first_not_of('#', special);
            const std::size_t run = (end == std::string::npos ? tpl.size() : end) - special;
            out += NumberField(number, static_cast<int>(run), digits);
            at = special + run;
        } else if (tpl[special] == '*') {
            out += current;
            out.resize(out.size() - DottedExtension(current).size());
        } else if (at < tpl.size()) { // an escape; a '\' that ends the template has nothing to take
            const std::size_t length = CharacterLength(tpl, at);
            out.append(tpl, at, length);
            at += length;
        }
    }
    return out;
}

// Step 4: the extension the new name gets from the current one.
void AddExtension(std::string& name, const std::string& tpl, const std::string& current, int caseMode)
{
    const std::size_t dot = tpl.rfind('.');
    if (dot == std::string::npos) {
        QString extension = Q(DottedExtension(current));
        if (caseMode == RenameJob::kExtensionLower)
            extension = extension.toLower();
        else if (caseMode == RenameJob::kExtensionUpper)
            extension = extension.toUpper();
        name += S(extension);
    } else if (dot + 1 == tpl.size() && !name.empty() && name.back() == '.') {
        name.pop_back();
    }
}

std::string ReplaceExact(const std::string& text, const std::string& search, const std::string& with)
{
    std::string out;
    std::size_t at = 0;
    for (std::size_t found = text.find(search); found != std::string::npos; found = text.find(search, at)) {
        out.append(text, at, found - at);
        out += with;
        at = found + search.size();
    }
    return out + text.substr(at);
}

} // namespace

// ---- Letters ----

int LetterCount(std::int64_t value)
{
    int count = 0;
    for (std::int64_t rest = value; rest > 0; rest /= 26)
        ++count;
    return count;
}

std::string NumberToLetters(int minimumWidth, std::int64_t value)
{
    if (value < 0)
        value = 0;
    const int width = std::max(minimumWidth, LetterCount(value));
    // Filled from the right: the positions past the value's own letters are 'A', however wide
    // the field, so no place value ever has to be held.
    std::string letters(static_cast<std::size_t>(std::max(width, 0)), 'A');
    for (auto i = letters.size(); i > 0 && value > 0; --i, value /= 26)
        letters[i - 1] = static_cast<char>('A' + value % 26);
    return letters;
}

std::int64_t LettersToNumber(const std::string& text)
{
    std::int64_t value = 0;
    for (char c : text) {
        const int digit = c >= 'A' && c <= 'Z' ? c - 'A' : 0;
        if (value > (INT64_MAX - digit) / 26)
            return INT64_MAX;
        value = value * 26 + digit;
    }
    return value;
}

// ---- Names ----

bool IsNameTaken(const std::string& name, const std::vector<std::string>& names)
{
    const QString wanted = Q(name);
    for (const std::string& other : names)
        if (wanted.compare(Q(other), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

bool HasForbiddenCharacter(const std::string& name)
{
    return name.find_first_of("\\/:*?\"<>|") != std::string::npos;
}

long RenameJob::TemplateFromName(const std::string& fileName, std::string* nameTemplate)
{
    std::string copy = fileName;
    std::size_t dot = copy.rfind('.');
    if (dot == std::string::npos || dot == 0)
        dot = copy.empty() ? 0 : copy.size() - 1;
    long number = 0;
    std::size_t last = copy.empty() ? std::string::npos : copy.find_last_of("0123456789", dot);
    if (last != std::string::npos) {
        std::size_t first = last;
        while (first > 0 && copy[first - 1] >= '0' && copy[first - 1] <= '9')
            --first;
        for (std::size_t i = first; i <= last; ++i) {
            const int digit = copy[i] - '0';
            number = number > (INT_MAX - digit) / 10 ? INT_MAX : number * 10 + digit;
            copy[i] = '#';
        }
    }
    const std::size_t cut = copy.rfind('.');
    if (cut != std::string::npos)
        copy.resize(cut);
    if (copy.find('#') == std::string::npos)
        copy += "###";
    *nameTemplate = copy;
    return number;
}

void RenameJob::ExpandMetadata(std::string& text, const DirEntryRefCountPtr& entry) const
{
    if (Context)
        text = Context->GetFieldText(entry, text);
    for (char& c : text)
        if (static_cast<unsigned char>(c) < 0x20 || std::string_view("\"*/:<>?\\|").find(c) != std::string_view::npos)
            c = '-';
}

std::string RenameJob::ReplaceNoCase(const std::string& text, const std::string& search, const std::string& with)
{
    QString result = Q(text);
    const QString wanted = Q(search), replacement = Q(with);
    for (qsizetype at = result.indexOf(wanted, 0, Qt::CaseInsensitive); at >= 0 && !wanted.isEmpty();
         at = result.indexOf(wanted, at + replacement.size(), Qt::CaseInsensitive)) {
        if (result.left(at).toUtf8().size() >= 520)
            break;
        result.replace(at, wanted.size(), replacement);
    }
    return S(result);
}

void RenameJob::ApplyFileNameCase(std::string& name, int caseMode)
{
    QString whole = Q(name);
    if (caseMode == kAllUpper || caseMode == kAllLower) {
        name = S(caseMode == kAllUpper ? whole.toUpper() : whole.toLower());
        return;
    }
    const qsizetype dot = whole.lastIndexOf(QLatin1Char('.'));
    QString stem = dot < 0 ? whole : whole.left(dot);
    QString extension = dot < 0 ? QString() : whole.mid(dot + 1);
    switch (caseMode) {
    case kExtensionUpper:
        extension = extension.toUpper();
        break;
    case kExtensionLower:
        extension = extension.toLower();
        break;
    case kNameUpper:
        stem = stem.toUpper();
        break;
    case kNameLower:
        stem = stem.toLower();
        break;
    default:
        break;
    }
    name = S(extension.isEmpty() ? stem : stem + QLatin1Char('.') + extension);
}

bool RenameJob::ExtensionChanged(const std::string& oldName, const std::string& newName)
{
    const std::size_t a = oldName.rfind('.'), b = newName.rfind('.');
    if ((a == std::string::npos) != (b == std::string::npos))
        return true;
    if (a == std::string::npos)
        return false;
    return Q(oldName.substr(a + 1)).compare(Q(newName.substr(b + 1)), Qt::CaseInsensitive) != 0;
}

std::string RenameJob::MakeNewName(const std::string& currentName, const std::string& nameTemplate, std::int64_t number,
                                   int caseMode, bool digits, bool searchAndReplace,
                                   const DirEntryRefCountPtr& entry) const
{
    std::string name = FillTemplate(nameTemplate, currentName, number, digits);
    ExpandMetadata(name, entry);
    AddExtension(name, nameTemplate, currentName, caseMode);
    if (searchAndReplace && !SearchFor.empty())
        name = CaseSensitive ? ReplaceExact(name, SearchFor, ReplaceWith) : ReplaceNoCase(name, SearchFor, ReplaceWith);
    ApplyFileNameCase(name, caseMode);
    return name;
}

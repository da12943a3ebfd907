#include "browser/panes/KeywordEntry.h"

#include "datamanager/DataManagerContext.h"
#include "datamanager/metadata/MetadataManager.h"
#include "model/VirtualFolder.h"

#include <QKeyEvent>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>

#include <algorithm>

const std::string& KeywordText(const CDBLookupListItemRec& record)
{
    return record.value.empty() ? record.key : record.value;
}

bool IsKeywordSeparator(QChar c)
{
    return c == QLatin1Char(',') || c == QLatin1Char(';');
}

std::vector<std::string> SplitKeywords(const std::string& text)
{
    std::vector<std::string> tokens;
    const QString all = QString::fromStdString(text);
    QString token;
    auto flush = [&] {
        const QString trimmed = token.trimmed();
        if (!trimmed.isEmpty())
            tokens.push_back(trimmed.toStdString());
        token.clear();
    };
    for (QChar c : all) {
        if (IsKeywordSeparator(c))
            flush();
        else
            token += c;
    }
    flush();
    return tokens;
}

DataManager::CMetadataManager* KeywordManagerOf(CDataManagerContext* context)
{
    auto* manager = dynamic_cast<DataManager::CDataManagerContext*>(context);
    return manager ? manager->GetMetadataManager() : nullptr;
}

KeywordRecords ReadMasterKeywords(CDataManagerContext* context)
{
    KeywordRecords records;
    if (DataManager::CMetadataManager* manager = KeywordManagerOf(context))
        manager->GetLookupListItems(&records);
    return records;
}

bool ReadEntryKeywords(CDirEntry& entry, KeywordRecords* records)
{
    records->clear();
    MetadataValue value;
    return entry.GetPropertyValue(kKeywordsGroup, kKeywordsField, &value, kLoadCatalogueOnly) &&
           value.GetBuffer(records);
}

namespace {

const CDBLookupListItemRec* FindRecord(const KeywordRecords& records, std::int64_t id)
{
    for (const CDBLookupListItemRec& record : records)
        if (record.itemId == id)
            return &record;
    return nullptr;
}

// The master records of the keywords, in their order; unknown ids are left out, so that no
// empty keyword is ever written.
KeywordRecords BuildList(const std::vector<const AssignedKeyword*>& keywords, const KeywordRecords& master)
{
    KeywordRecords list;
    for (const AssignedKeyword* keyword : keywords)
        if (const CDBLookupListItemRec* record = FindRecord(master, keyword->recordId))
            list.push_back(*record);
    return list;
}

void WriteList(CDirEntry& entry, const KeywordRecords& list, const MetadataField* field, int mode)
{
    MetadataValue value;
    if (value.SetBuffer(list, field))
        entry.SetPropertyValue(kKeywordsGroup, kKeywordsField, value, mode);
}

} // namespace

void ApplyKeywords(bool partialMode, const CDirRefTable& entries, const std::vector<AssignedKeyword>& keywords,
                   const KeywordRecords& master, CDataManagerContext* context)
{
    if (!context)
        return;
    const MetadataField* field = context->GetMetadataField(kKeywordsGroup, kKeywordsField);
    if (!field)
        return;
    std::vector<CDirEntry*> targets;
    for (std::int32_t i = 0; i < entries.GetCount(); ++i)
        if (CDirEntry* entry = entries.GetAtOrNull(i).Get())
            targets.push_back(entry);
    std::vector<const AssignedKeyword*> all;
    for (const AssignedKeyword& keyword : keywords)
        all.push_back(&keyword);
    if (targets.size() == 1 || !partialMode) {
        const KeywordRecords list = BuildList(all, master);
        const int mode = targets.size() == 1 ? kSetFileAndCatalogue : kSetCatalogue;
        for (CDirEntry* entry : targets)
            WriteList(*entry, list, field, mode);
        return;
    }
    for (CDirEntry* entry : targets) {
        // An entry without a keyword value carries none: a partial keyword stays off it, the
        // others go onto it.
        KeywordRecords carried;
        ReadEntryKeywords(*entry, &carried);
        std::vector<const AssignedKeyword*> mine;
        for (const AssignedKeyword& keyword : keywords)
            if (!keyword.partial || FindRecord(carried, keyword.recordId))
                mine.push_back(&keyword);
        WriteList(*entry, BuildList(mine, master), field, kSetFileAndCatalogue);
    }
}

namespace {

CDirEntry* CatalogueEntry(CDataManagerContext* context, const char* path, DirEntryRefCountPtr* handle)
{
    if (!context || !path || !context->GetDBFSAccess())
        return nullptr;
    *handle = context->GetEntry(path);
    return handle->GetOrNull();
}

const CDBLookupListItemRec* FindText(const KeywordRecords& records, const std::string& text)
{
    for (const CDBLookupListItemRec& record : records)
        if (KeywordText(record) == text)
            return &record;
    return nullptr;
}

} // namespace

bool ReadPathKeywords(CDataManagerContext* context, const char* path, std::vector<std::string>* keywords)
{
    keywords->clear();
    DirEntryRefCountPtr handle;
    CDirEntry* entry = CatalogueEntry(context, path, &handle);
    if (!entry)
        return false;
    KeywordRecords records;
    if (ReadEntryKeywords(*entry, &records))
        for (const CDBLookupListItemRec& record : records)
            keywords->push_back(KeywordText(record));
    return true;
}

bool WritePathKeywords(CDataManagerContext* context, const char* path, const std::vector<std::string>& keywords)
{
    DataManager::CMetadataManager* manager = KeywordManagerOf(context);
    DirEntryRefCountPtr handle;
    CDirEntry* entry = manager ? CatalogueEntry(context, path, &handle) : nullptr;
    const MetadataField* field = entry ? context->GetMetadataField(kKeywordsGroup, kKeywordsField) : nullptr;
    if (!field)
        return false;
    KeywordRecords master = ReadMasterKeywords(context);
    bool added = false;
    for (const std::string& text : keywords) {
        if (text.empty() || FindText(master, text))
            continue;
        std::int64_t id = 0;
        manager->AddLookupListItem(text, &id);
        added = true;
    }
    if (added)
        master = ReadMasterKeywords(context);
    KeywordRecords list;
    for (const std::string& text : keywords)
        if (const CDBLookupListItemRec* record = FindText(master, text); record && !FindText(list, text))
            list.push_back(*record);
    WriteList(*entry, list, field, kSetCatalogue);
    return true;
}

// ---- CKeywordRichEditCtrl

CKeywordRichEditCtrl::CKeywordRichEditCtrl(QWidget* parent) : QTextEdit(parent)
{
    setAcceptRichText(false);
    setTabChangesFocus(true);
    connect(this, &QTextEdit::textChanged, this, [this] {
        if (autoComplete_ && !completing_)
            Complete();
    });
}

void CKeywordRichEditCtrl::SetPartialKeywords(bool flag, const std::vector<std::string>* partial)
{
    italicMarking_ = flag;
    partial_ = partial;
}

void CKeywordRichEditCtrl::keyPressEvent(QKeyEvent* event)
{
    EnableAutoComplete(event->key() != Qt::Key_Delete && event->key() != Qt::Key_Backspace);
    QTextEdit::keyPressEvent(event);
}

void CKeywordRichEditCtrl::SetKeywordRuns(const std::vector<std::pair<std::string, bool>>& runs)
{
    const QSignalBlocker blocker(this);
    clear();
    QTextCursor cursor(document());
    QTextCharFormat plain;
    QTextCharFormat italic;
    italic.setFontItalic(true);
    for (std::size_t i = 0; i < runs.size(); ++i) {
        if (i > 0)
            cursor.insertText(QStringLiteral(", "), plain);
        cursor.insertText(QString::fromStdString(runs[i].first), runs[i].second ? italic : plain);
    }
}

std::vector<std::pair<std::string, bool>> CKeywordRichEditCtrl::GetRuns() const
{
    std::vector<std::pair<std::string, bool>> runs;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next())
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.isValid())
                runs.emplace_back(fragment.text().toStdString(), fragment.charFormat().fontItalic());
        }
    return runs;
}

void CKeywordRichEditCtrl::SetMarkedText(const QString& text)
{
    clear();
    QTextCursor cursor(document());
    QTextCharFormat plain;
    QTextCharFormat italic;
    italic.setFontItalic(true);
    auto isPartial = [this](const QString& token) {
        if (!italicMarking_ || !partial_)
            return false;
        const std::string trimmed = token.trimmed().toStdString();
        return std::find(partial_->begin(), partial_->end(), trimmed) != partial_->end();
    };
    QString token;
    auto flush = [&] {
        if (!token.isEmpty())
            cursor.insertText(token, isPartial(token) ? italic : plain);
        token.clear();
    };
    for (QChar c : text) {
        if (IsKeywordSeparator(c)) {
            flush();
            cursor.insertText(QString(c), plain);
        } else {
            token += c;
        }
    }
    flush();
}

void CKeywordRichEditCtrl::Complete()
{
    const QString text = toPlainText();
    const int caret = textCursor().selectionStart();
    if (caret <= 0 || !master_ || master_->empty())
        return;
    int before = caret - 1;
    while (before >= 0 && !IsKeywordSeparator(text[before]))
        --before;
    int start = before + 1;
    while (start < caret && text[start].isSpace())
        ++start;
    int after = caret;
    while (after < text.size() && !IsKeywordSeparator(text[after]))
        ++after;
    const QString token = text.mid(start, after - start);
    if (token.isEmpty() || start >= caret)
        return;
    const CDBLookupListItemRec* found = nullptr;
    for (const CDBLookupListItemRec& record : *master_)
        if (QString::fromStdString(KeywordText(record)).startsWith(token, Qt::CaseSensitive)) {
            found = &record;
            break;
        }
    if (!found)
        return;
    const QString completion = QString::fromStdString(KeywordText(*found));
    const QString updated = text.left(start) + completion + text.mid(after);
    completing_ = true;
    {
        const QSignalBlocker blocker(this);
        SetMarkedText(updated);
    }
    QTextCursor cursor(document());
    cursor.setPosition(caret);
    cursor.setPosition(start + static_cast<int>(completion.size()), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
    // The text changed as the user's typing did: whoever listens hears of it once.
    Q_EMIT textChanged();
    completing_ = false;
}

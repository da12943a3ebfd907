#pragma once
// Keywords of catalogued pictures: the items of the catalogue's keyword list (the master
// keywords, records of the metadata manager's lookup list) that a picture's keyword field
// (group 2, field 22) names. Here: splitting typed keywords, CKeywordRichEditCtrl, the edit in
// which the user types them with completion from the master keywords and the keywords that
// only some selected pictures carry in italics, and ApplyKeywords, which writes a list of
// keywords onto a selection.
//
// Keywords are separated by "," and ";" only: a keyword's name may hold blanks ("New York"),
// as the keyword list's rename allows.
//
// Threads: user-interface thread (the edit); ApplyKeywords on any one thread at a time.

#include "core/DBRecords.h"
#include "core/MetadataValue.h"
#include "model/DirEntry.h"

#include <QTextEdit>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

class CDataManagerContext;
namespace DataManager {
class CMetadataManager;
}

enum : int { kKeywordsGroup = 2, kKeywordsField = 22 };

using KeywordRecords = std::vector<CDBLookupListItemRec>;

// One keyword to assign: the master record's id, and whether only the entries that carry it
// keep it.
struct AssignedKeyword {
    std::int64_t recordId = 0;
    int partial = 0;
};

// The keyword's text: the record's value, its key when the value is empty.
const std::string& KeywordText(const CDBLookupListItemRec& record);
bool IsKeywordSeparator(QChar c);
// The keywords of a typed text, split at "," and ";", blanks around each trimmed, empty ones
// left out.
std::vector<std::string> SplitKeywords(const std::string& text);
// The metadata manager of a catalogue's context (the keyword list's keeper); null without one.
DataManager::CMetadataManager* KeywordManagerOf(CDataManagerContext* context);
// The master keywords, read afresh; empty without a catalogue.
KeywordRecords ReadMasterKeywords(CDataManagerContext* context);
// The entry's keyword records (loaded from the catalogue when the entry holds none); false
// when the entry has no keyword value.
bool ReadEntryKeywords(CDirEntry& entry, KeywordRecords* records);

// The keyword keeper the plug-in services use. ReadPathKeywords: the keyword texts of the
// path's catalogue entry, in order; false when there is no catalogue or the path names no
// entry. WritePathKeywords: sets the entry's keywords in the catalogue to the texts (each
// once, in order), adding the texts the keyword list lacks to it first; false when there is
// no catalogue or the path names no entry.
bool ReadPathKeywords(CDataManagerContext* context, const char* path, std::vector<std::string>* keywords);
bool WritePathKeywords(CDataManagerContext* context, const char* path, const std::vector<std::string>& keywords);

// Writes the keywords onto the entries. Each keyword contributes the master record of its id
// (an id the master list lacks is left out). Without partial mode, or with one entry, every
// entry gets the whole list; in partial mode a partial keyword stays only on the entries whose
// list already holds it, the others going to every entry.
void ApplyKeywords(bool partialMode, const CDirRefTable& entries, const std::vector<AssignedKeyword>& keywords,
                   const KeywordRecords& master, CDataManagerContext* context);

// The keyword edit. Completion runs on every change while auto-completion is on: the token at
// the caret is completed from the first master keyword that begins with it (case counts), the
// completed part selected, so that typing on replaces it. Delete and Backspace switch
// auto-completion off for their change, any other key on.
class CKeywordRichEditCtrl : public QTextEdit {
public:
    explicit CKeywordRichEditCtrl(QWidget* parent = nullptr);

    // Italic marking on or off, and the keywords only some entries carry (not owned).
    void SetPartialKeywords(bool flag, const std::vector<std::string>* partial);
    void SetMasterKeywords(const KeywordRecords* master) { master_ = master; }
    void EnableAutoComplete(bool flag) { autoComplete_ = flag; }
    bool IsAutoCompleteEnabled() const { return autoComplete_; }
    // The keywords, each with its partial mark, joined by ", " (partial ones in italics), with
    // change signals blocked.
    void SetKeywordRuns(const std::vector<std::pair<std::string, bool>>& runs);
    std::string GetText() const { return toPlainText().toStdString(); }
    // The runs of the document: (text, italic) of each fragment.
    std::vector<std::pair<std::string, bool>> GetRuns() const;

    // The completion of the current text at the caret (the control's change handling).
    void Complete();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    // The text with the partial keywords in italics.
    void SetMarkedText(const QString& text);

    bool autoComplete_ = true;
    bool italicMarking_ = false;
    bool completing_ = false;
    const std::vector<std::string>* partial_ = nullptr;
    const KeywordRecords* master_ = nullptr;
};

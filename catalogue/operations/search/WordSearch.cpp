// The word search: the last narrowing stage, over text fields of the Asset table, one lookup-list
// field, folder names and category names. Each pass selects records whose text holds the words
// as substrings; the whole-word test is made afterwards on each selected record's text.
//
// Every word is tested, in the queries and in the whole-word tests alike.

#include "catalogue/operations/search/Search.h"

#include "catalogue/operations/DBCatalog.h"
#include "catalogue/operations/DBConnection.h"
#include "catalogue/tables/AssetTable.h"
#include "catalogue/tables/CategoryTable.h"
#include "catalogue/tables/FolderTable.h"
#include "catalogue/tables/JoinCategoryAssetTable.h"
#include "catalogue/tables/LookupListTables.h"
#include "catalogue/tables/RelationQuery.h"
#include "platform/xbase/KeyWalk.h"
#include "platform/xbase/Walk.h"

#include <algorithm>
#include <cstdio>
#include <numeric>
#include <strings.h>

namespace {

constexpr int kMaxTextFieldPasses = 18;

std::string QuotedWord(const std::string& value)
{
    std::string literal;
    CDBTableBase::QuoteForExpression(value, literal);
    return literal;
}

int Status(CDBTableBase& table, int rc)
{
    if (rc == r4success)
        return DB_STATUS_SUCCESS;
    if (rc == r4eof || rc == r4bof)
        return DB_STATUS_NOT_FOUND;
    const int status = table.ToStatus(rc);
    return status == DB_STATUS_SUCCESS ? DB_STATUS_NOT_FOUND : status;
}

std::string ColumnText(CDBTableBase& table, const char* column)
{
    std::string text;
    if (FIELD4* memo = table.FindMemoColumn(column))
        table.GetMemoString(memo, text);
    else if (FIELD4* field = table.FindColumn(column))
        table.GetFieldString(field, text);
    return text;
}

} // namespace

int CDBSearch::InitStringORSearch(const std::string* words, int wordCount, const std::int64_t* fieldIds,
                                  int fieldCount, std::int64_t lookupFieldId)
{
    core_.Trace("CDBSearch::InitStringORSearch", "Search SOS Init Start");
    words_.clear();
    for (int i = 0; words && i < wordCount; ++i)
        words_.push_back(words[i]);
    wordFieldIds_.clear();
    for (int i = 0; fieldIds && i < fieldCount; ++i)
        wordFieldIds_.push_back(fieldIds[i]);
    lookupFieldId_ = lookupFieldId;
    wordSearch_ = words && !words_.empty() && (flags_ & SEARCH_WORDS);
    core_.Trace("CDBSearch::InitStringORSearch", "Search SOS Init End");
    return DB_STATUS_SUCCESS;
}

bool CDBSearch::ContainsWord(const std::string& text, const std::string& word)
{
    // Blanks and tabs are single bytes that never occur inside a UTF-8 character.
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && (text[i] == ' ' || text[i] == '\t'))
            ++i;
        std::size_t end = i;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t')
            ++end;
        if (end > i && end - i == word.size() && strncasecmp(text.c_str() + i, word.c_str(), word.size()) == 0)
            return true;
        i = end;
    }
    return false;
}

bool CDBSearch::TextMatchesWords(const std::string& text) const
{
    if (flags_ & SEARCH_ALL_WORDS)
        return std::all_of(words_.begin(), words_.end(), [&](const std::string& w) { return ContainsWord(text, w); });
    return std::any_of(words_.begin(), words_.end(), [&](const std::string& w) { return ContainsWord(text, w); });
}

std::string CDBSearch::WordQuery(const std::string& column) const
{
    std::string text;
    for (std::size_t i = 0; i < words_.size(); ++i) {
        if (i)
            text += (flags_ & SEARCH_ALL_WORDS) ? " .AND. " : " .OR. ";
        text += "UPPER(" + QuotedWord(words_[i]) + ") $ UPPER(" + column + ")";
    }
    return text + " .AND. .NOT. DELETED()";
}

std::string CDBSearch::WordCalculation(const std::string& alias, const char* column) const
{
    std::string text;
    for (std::size_t i = 0; i < words_.size(); ++i) {
        if (i)
            text += (flags_ & SEARCH_ALL_WORDS) ? " .AND. " : " .OR. ";
        text += "UPPER(" + QuotedWord(words_[i]) + ") $ UPPER(" + alias + "->" + column + ")";
    }
    return text;
}

bool CDBSearch::Restricted() const { return current_ && current_->IsOpen(); }

int CDBSearch::RunWordSearch()
{
    if (words_.empty() || !wordResult_)
        return DB_STATUS_BAD_ARGUMENT;
    if (Restricted()) {
        if (d4recCount(current_->GetDataHandle()) == 0)
            return DB_STATUS_SUCCESS;
    } else if (!(flags_ & SEARCH_WORDS_EVERYWHERE)) {
        return DB_STATUS_SUCCESS;
    }
    FieldSetFieldRecCollection fields(true);
    for (std::int64_t id : wordFieldIds_) {
        auto field = std::make_unique<CDBFieldSetFieldRec>();
        int status = ReadField(id, *field);
        if (status != DB_STATUS_SUCCESS)
            return status;
        if (field->dataType != 5 && field->dataType != 6)
            return DB_STATUS_BAD_ARGUMENT;
        if (fields.Add(id, field.get()))
            field.release();
    }
    CDBFieldSetFieldRec lookupField;
    if (lookupFieldId_ != 0) {
        int status = ReadField(lookupFieldId_, lookupField);
        if (status != DB_STATUS_SUCCESS)
            return status;
        if (lookupField.dataType != 9)
            return DB_STATUS_BAD_ARGUMENT;
    }
    const int passes = std::min({static_cast<int>(wordFieldIds_.size()), kMaxTextFieldPasses, fields.GetCount()});
    for (int i = 0; i < passes; ++i) {
        int status = RunTextFieldPass(*fields.GetAt(i), fields);
        if (status != DB_STATUS_SUCCESS)
            return status;
    }
    int status = DB_STATUS_SUCCESS;
    if (lookupFieldId_ != 0)
        status = RunLookupPass(lookupField);
    if (status == DB_STATUS_SUCCESS && (flags_ & SEARCH_WORDS_IN_FOLDERS))
        status = RunNamePass(catalog_.Asset(), catalog_.Folder(), "FOLDER_ID", "FStringORExp");
    if (status == DB_STATUS_SUCCESS && (flags_ & SEARCH_WORDS_IN_CATEGORIES))
        status = RunNamePass(catalog_.JoinCategoryAsset(), catalog_.Category(), "CAT_ID", "CStringORExp");
    return status;
}

int CDBSearch::RunTextFieldPass(const CDBFieldSetFieldRec& field, const FieldSetFieldRecCollection& fields)
{
    if (!Restricted())
        return ScanAssetTextMatches(WordQuery(field.columnName), fields);
    CDBAssetTable& assets = catalog_.Asset();
    RelationQuery relation(assets);
    int status = DB_STATUS_SUCCESS;
    if (Restricted())
        status = relation.AddSlave(*current_, "ASSET_ID", "TEMPID_TAG", relate4skipRec, relate4exact);
    if (status == DB_STATUS_SUCCESS)
        status = relation.SetQuery(WordQuery(field.columnName).c_str());
    if (status != DB_STATUS_SUCCESS)
        return status;
    relation.NoteWalk();
    return CollectAssetTextMatches(relation.Handle(), fields);
}

int CDBSearch::CollectAssetTextMatches(RELATE4* relation, const FieldSetFieldRecCollection& fields)
{
    CDBAssetTable& assets = catalog_.Asset();
    // Added at the end in one go: each addition alone writes the id table out.
    std::vector<std::int64_t> found;
    // The walk only reads: its records (and memos) come read ahead.
    const int rc = relate4walk(relation, [&] {
        bool accept = !(flags_ & SEARCH_WHOLE_WORDS);
        for (std::int32_t i = 0; !accept && i < fields.GetCount(); ++i)
            accept = TextMatchesWords(ColumnText(assets, fields.GetAt(i)->columnName.c_str()));
        if (accept)
            found.push_back(assets.GetFieldInt64(assets.FindColumn("ASSET_ID")));
        return static_cast<int>(r4success);
    });
    const int status = rc == r4success ? DB_STATUS_SUCCESS : Status(assets, rc);
    if (status != DB_STATUS_NOT_FOUND && status != DB_STATUS_SUCCESS)
        return status;
    return wordResult_->AddIDArray(found.data(), static_cast<std::int32_t>(found.size()));
}

// Every record is read once, in file order with its neighbours, and tested where it lies (a
// relation reads every record to find its rows, then each row's record again to show it); the
// whole-word test reads the memo the query has just read. The ids go in ascending order, as a
// walk of ID_ND_TAG finds them.
int CDBSearch::ScanAssetTextMatches(const std::string& query, const FieldSetFieldRecCollection& fields)
{
    CDBAssetTable& assets = catalog_.Asset();
    DATA4* data = assets.GetDataHandle();
    EXPR4* expr = expr4parse(data, query.c_str());
    if (!expr)
        return assets.ToStatus(-1);
    std::vector<long> recNos(static_cast<std::size_t>(std::max(d4recCount(data), 0L)));
    std::iota(recNos.begin(), recNos.end(), 1L);
    FIELD4* idColumn = assets.FindColumn("ASSET_ID");
    std::vector<std::int64_t> found;
    const int rc = d4walkRecords(data, recNos.data(), recNos.size(), [&] {
        if (d4deleted(data))
            return static_cast<int>(r4success);
        const int holds = expr4true(expr);
        if (holds < 0)
            return holds;
        bool accept = holds == 1 && !(flags_ & SEARCH_WHOLE_WORDS);
        for (std::int32_t i = 0; holds == 1 && !accept && i < fields.GetCount(); ++i)
            accept = TextMatchesWords(ColumnText(assets, fields.GetAt(i)->columnName.c_str()));
        if (accept)
            found.push_back(assets.GetFieldInt64(idColumn));
        return static_cast<int>(r4success);
    });
    expr4free(expr);
    if (rc != r4success)
        return assets.ToStatus(rc);
    std::sort(found.begin(), found.end());
    return wordResult_->AddIDArray(found.data(), static_cast<std::int32_t>(found.size()));
}

int CDBSearch::RunLookupPass(const CDBFieldSetFieldRec& field)
{
    CDBTableBase& values = catalog_.LookupValueItem();
    CDBTableBase& items = catalog_.LookupListItem();
    RelationQuery relation(values);
    int status = relation.AddSlave(items, "LLITEM_ID", "ID_TAG", relate4skipRec, relate4exact);
    if (status == DB_STATUS_SUCCESS && Restricted())
        status = relation.AddSlave(*current_, "ASSET_ID", "TEMPID_TAG", relate4skipRec, relate4exact);
    if (status == DB_STATUS_SUCCESS)
        status = RegisterCalculation(WordCalculation(items.GetAlias(), "VALUE"), "LLIStringORExp");
    char query[160];
    std::snprintf(query, sizeof query, "%s = %lld .AND. LLIStringORExp() .AND. .NOT. DELETED()", "FLD_SET_ID",
                  static_cast<long long>(field.fieldId));
    if (status == DB_STATUS_SUCCESS)
        status = relation.SetQuery(query);
    if (status != DB_STATUS_SUCCESS)
        return status;
    relation.NoteWalk();
    return CollectWordMatches(relation.Handle(), values, items, "VALUE");
}

int CDBSearch::RunNamePass(CDBTableBase& master, CDBTableBase& slave, const char* slaveKey, const char* calcName)
{
    RelationQuery relation(master);
    int status = relation.AddSlave(slave, slaveKey, "ID_TAG", relate4skipRec, relate4exact);
    if (status == DB_STATUS_SUCCESS && Restricted())
        status = relation.AddSlave(*current_, "ASSET_ID", "TEMPID_TAG", relate4skipRec, relate4exact);
    if (status == DB_STATUS_SUCCESS)
        status = RegisterCalculation(WordCalculation(slave.GetAlias(), "NAME"), calcName);
    const std::string query = std::string(calcName) + "() .AND. .NOT. DELETED()";
    if (status == DB_STATUS_SUCCESS)
        status = relation.SetQuery(query.c_str());
    if (status != DB_STATUS_SUCCESS)
        return status;
    relation.NoteWalk();
    return CollectWordMatches(relation.Handle(), master, slave, "NAME");
}

int CDBSearch::CollectWordMatches(RELATE4* relation, CDBTableBase& master, CDBTableBase& slave, const char* column)
{
    const bool all = flags_ & SEARCH_ALL_WORDS;
    const bool whole = flags_ & SEARCH_WHOLE_WORDS;
    CDBTempTable local(master.GetConnection());
    CDBTempTable* target = wordResult_.get();
    int status = DB_STATUS_SUCCESS;
    if (all) {
        if ((status = local.Create()) != DB_STATUS_SUCCESS)
            return status;
        target = &local;
    }
    status = Status(master, relate4top(relation));
    while (status == DB_STATUS_SUCCESS) {
        const std::int64_t assetId = master.GetFieldInt64(master.FindColumn("ASSET_ID"));
        if (!whole) {
            status = target->AddIDArray(&assetId, 1);
        } else {
            std::string text;
            slave.GetFieldString(slave.FindColumn(column), text);
            // One word is enough here: the query has already asked every word of the record.
            bool any = false;
            for (const std::string& word : words_)
                any = any || ContainsWord(text, word);
            if (any)
                status = target->AddIDArray(&assetId, 1);
            else if (all && (status = target->RemoveID(assetId)) == DB_STATUS_NOT_FOUND)
                status = DB_STATUS_SUCCESS;
        }
        if (status != DB_STATUS_SUCCESS)
            return status;
        status = Status(master, relate4skip(relation, 1));
    }
    if (status != DB_STATUS_NOT_FOUND)
        return status;
    if (!all)
        return DB_STATUS_SUCCESS;
    if ((status = local.PackTable(0, nullptr)) != DB_STATUS_SUCCESS)
        return status;
    DATA4* data = local.GetDataHandle();
    d4tagSelect(data, nullptr);
    for (int rc = d4top(data); rc == r4success; rc = d4skip(data, 1)) {
        const std::int64_t assetId = local.GetFieldInt64(local.FindColumn("TEMPID"));
        if ((status = wordResult_->AddIDArray(&assetId, 1)) != DB_STATUS_SUCCESS)
            return status;
    }
    return DB_STATUS_SUCCESS;
}

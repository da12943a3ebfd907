#pragma once
// The keyword tests' fixture: the properties fixture with the keywords "sea", "sky" and
// "harbour" in the keyword list and pictures carrying keywords from it.

#include "browser/panes/KeywordEntry.h"
#include "browser/panes/tests/PropertiesTestSupport.h"

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace keywordtest {

class KeywordFixture : public propstest::PropertiesTest {
protected:
    void SetUp() override
    {
        propstest::PropertiesTest::SetUp();
        for (const char* text : {"sea", "sky", "harbour"}) {
            std::int64_t id = 0;
            Manager().AddLookupListItem(text, &id);
            ids[text] = id;
        }
    }

    DirEntryRefCountPtr Picture(const std::string& name, std::vector<std::string> keywords)
    {
        const std::string path = dir_.file(name);
        std::ofstream(path) << "x";
        DirEntryRefCountPtr entry = Entry(path);
        Store(entry, keywords, kSetCacheOnly);
        return entry;
    }

    void Store(const DirEntryRefCountPtr& entry, const std::vector<std::string>& keywords, int mode)
    {
        KeywordRecords records;
        const KeywordRecords master = ReadMasterKeywords(&metadataScope_->context);
        for (const std::string& text : keywords)
            for (const CDBLookupListItemRec& record : master)
                if (KeywordText(record) == text)
                    records.push_back(record);
        MetadataValue value;
        ASSERT_TRUE(value.SetBuffer(records, metadataScope_->context.GetMetadataField(2, 22)));
        entry->SetPropertyValue(2, 22, value, mode);
    }

    std::vector<std::string> KeywordsOf(const DirEntryRefCountPtr& entry)
    {
        KeywordRecords records;
        ReadEntryKeywords(*entry.Get(), &records);
        std::vector<std::string> texts;
        for (const CDBLookupListItemRec& record : records)
            texts.push_back(KeywordText(record));
        std::sort(texts.begin(), texts.end());
        return texts;
    }

    static CDirRefTable Selection(std::initializer_list<DirEntryRefCountPtr> entries)
    {
        CDirRefTable table;
        for (const DirEntryRefCountPtr& entry : entries)
            table.Add(entry);
        return table;
    }

    std::map<std::string, std::int64_t> ids;
};


} // namespace keywordtest

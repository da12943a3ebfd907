#pragma once
// CDateManager: the calendar's questions about the catalogue for one context: the number of
// pictures on each day of a span, the first and last dates present, the next and previous
// date with pictures. Every question honours the window's file-list settings: which kinds of
// files the list shows (unless the all-types flag asks for pictures and media) and whether
// hidden files are shown. A question for no kind of file at all (only folders) is answered
// at once without asking the catalogue.
//
// Threads: any; the object keeps no state between calls and reads the window's options under
// their lock.

#include "catalogue/service/ResultArray.h"
#include "platform/base/Types.h"

#include <cstdint>
#include <string>

class IBrowser;
class CDBProtocolInterface;

namespace DataManager {

class CDataManagerContext;

class CDateManager {
public:
    // Each question makes its own handle for the catalogue folder, bound to protocols (the
    // process's communication layer when null).
    CDateManager(CDataManagerContext* context, const std::string& databaseName,
                 CDBProtocolInterface* protocols = nullptr);
    virtual ~CDateManager() = default;

    // Each answers 1, or 0 when the catalogue call failed. With no kind of file selected the
    // date counts are emptied and the other outputs are left alone.
    int GetDateCount(std::int64_t scopeId, int allTypes, IBrowser* window, FILETIME start, FILETIME end,
                     std::int32_t word, ResultArray<CDBDateCountRec>* counts);
    int GetDateRange(std::int64_t scopeId, int allTypes, IBrowser* window, FILETIME start, FILETIME end,
                     std::int32_t word, FILETIME* first, FILETIME* last);
    int GetNextDate(std::int64_t scopeId, int allTypes, IBrowser* window, FILETIME from, FILETIME* next);
    int GetPreviousDate(std::int64_t scopeId, int allTypes, IBrowser* window, FILETIME from, FILETIME* previous);

    // The asset types and hidden-field id that a question passes, from the window's settings.
    struct TypeFilter {
        std::int64_t assetTypes[4] = {0, 0, 0, 0};
        std::int32_t count = 0;
        std::int64_t hiddenFieldId = 0; // 0 when hidden files are shown
        bool nothingSelected = false;
    };
    TypeFilter BuildTypeFilter(int allTypes, IBrowser* window);

private:
    // Builds the filter and, unless it selects nothing, calls the facade with a handle of its
    // own; 1 when nothing was selected or the facade answered 513, else 0.
    template <class Call> int Ask(int allTypes, IBrowser* window, bool* nothingSelected, Call call);

    CDataManagerContext* context_;
    std::string databaseName_;
    CDBProtocolInterface* protocols_;
};

} // namespace DataManager

#include "editing/manager/EditViewTool.h"

namespace {

// The hint a CSubject hands the core list: the change code first, as the list's observers expect.
struct SubjectNotice {
    std::int32_t code;
    const void* data;
};

} // namespace

bool IObserver::Update(Observable*, void* hint)
{
    const auto* notice = static_cast<const SubjectNotice*>(hint);
    OnSubjectChanged(notice->code, notice->data);
    return true;
}

void CSubject::Attach(IObserver* observer)
{
    if (observer)
        observers_.Attach(observer);
}

void CSubject::Detach(IObserver* observer)
{
    while (observers_.Detach(observer)) {
    }
}

void CSubject::Notify(int code, const void* data)
{
    SubjectNotice notice{code, data};
    observers_.Notify(&notice);
}

#include "browser/testing/RecordingBrowser.h"

namespace browsertest {

RecordingBrowser::RecordingBrowser(CDataManagerContext* context)
    : context_(context), options_(std::make_unique<COptions>(kOptionsKeyPath)),
      frameObject_(std::make_unique<QObject>()), frame_(WindowHandle(frameObject_.get()))
{
}

RecordingBrowser::~RecordingBrowser() = default;

} // namespace browsertest

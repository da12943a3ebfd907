#include "plugins/decoders/LayoutDoc/LayoutDocModule.h"

#include "plugins/decoders/LayoutDoc/LayoutDocDecoder.h"
#include "plugins/decoders/LayoutDoc/ProjectQuery.h"
#include "plugins/decoders/skeleton/DecoderExports.h"
#include "printlayout/engine/Managers.h"

#include <QApplication>
#include <QThread>

#include <cctype>
#include <cstring>
#include <new>

namespace {

const IDP_FormatInfoS kFormats[] = {
    {0, DecoderFormatCode('P', 'L', 'P'), "Tessaline Project", "PLP", "PLP\0", "PLP",
     0x808040, 0, nullptr},
};

const DecoderModuleRecords kRecords = {"Tessaline", kFormats, 1};

} // namespace

CProjectQuery& Query()
{
    static CProjectQuery query;
    return query;
}

int32_t OnWidgetThread(const std::function<int32_t()>& call)
{
    QCoreApplication* application = QCoreApplication::instance();
    if (!application || QThread::currentThread() == application->thread())
        return call();
    int32_t result = kIdpInternal;
    QMetaObject::invokeMethod(
        application, [&] { result = call(); }, Qt::BlockingQueuedConnection);
    return result;
}

int32_t InitLayoutDocModule(const PlugInInitRecord* init)
{
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        return kIdpInternal;
    if (!PlpLoadPageAndToolPlugins(&Query()))
        return kIdpInternal;
    if (IsDecoderModuleInitialised())
        return kIdpOk;
    const int32_t result = InitDecoderModule(init, kRecords);
    if (result == kIdpOk)
        StartProjectPlugIns(init);
    return result;
}

bool IsProjectFileName(const char* name)
{
    if (!name)
        return false;
    const char* dot = std::strrchr(name, '.');
    if (!dot || std::strlen(dot) != 4)
        return false;
    return std::toupper(static_cast<unsigned char>(dot[1])) == 'P' &&
           std::toupper(static_cast<unsigned char>(dot[2])) == 'L' &&
           std::toupper(static_cast<unsigned char>(dot[3])) == 'P';
}

int32_t OpenLayoutDoc(const IdpOpenRecord* source, LvxImageHandle* image)
{
    if (!IsDecoderModuleInitialised())
        return kIdpInternal;
    if (!source || !image)
        return kIdpBadParameter;
    *image = nullptr;
    if (!IsProjectFileName(source->name))
        return kIdpUnknownFormat;
    auto* decoder = new (std::nothrow) LayoutDocDecoder(*source);
    if (!decoder)
        return kIdpUnknownFormat;
    IdpImageInfo info{};
    const int32_t result = decoder->GetImageInfo(&info);
    if (result != kIdpOk) {
        delete decoder;
        return result;
    }
    *image = decoder;
    return kIdpOk;
}

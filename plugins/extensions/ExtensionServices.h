#pragma once
// The host services that command and pane plug-ins call back: information and pages of a
// picture, decoding into a packed DIB, encoding through an encoder plug-in, the encoders'
// parameters and formats, and the catalogue properties of a path. The two families share the
// work and differ only in their result codes (ServiceCodes) and in where the window comes from.
//
// Every block handed to a plug-in comes from malloc() and is the plug-in's to free() (decoded
// pictures, property values, path lists).
//
// Threads: the user-interface thread, during a call into a plug-in. The services find the
// plug-in manager that the hosts registered (one per program).

#include "platform/base/Types.h"
#include "plugins/interface/LumvexPlugIn.h"

#include <functional>
#include <string>
#include <vector>

class CDataManagerContext;
class IBrowser;
class Image;
class PlugInManager;
struct Dib;

namespace extensions {

// The codes a family answers for an unreadable picture, a missing page, a failed decode and a
// decode that gave no picture.
struct ServiceCodes {
    int32_t unreadable;
    int32_t noPage;
    int32_t decodeFailed;
    int32_t noPicture;
};
inline constexpr ServiceCodes kCommandCodes{-7, -8, -10, -9};
inline constexpr ServiceCodes kPaneCodes{-10, -11, -13, -12};

// The manager the services use; the hosts set it when they build their tables.
void SetServiceManager(PlugInManager* manager);
PlugInManager* ServiceManager();
// A table holds its manager for its whole life: once no table holds a manager the services stop
// using it (its owner may free it then), and a manager another table still holds takes over.
void HoldServiceManager(PlugInManager* manager);
void ReleaseServiceManager(PlugInManager* manager);

// How a decode is rendered: fitted always (pane slot 4) or only with the fit flag; with the
// display gamma for the screen flag, or without any.
struct DecodeStyle {
    bool alwaysFit = false;
    double screenGamma = 1.0;
};

int32_t ImageInfoOfPath(const char* path, CxImageInfo* info, const ServiceCodes& codes);
int32_t PageInfoOfPath(const char* path, int32_t page, CxPageInfo* info, const ServiceCodes& codes);
int32_t DecodeImage(Image& image, CxDecodeRequest* request, const ServiceCodes& codes, const DecodeStyle& style);
int32_t DecodeOfPath(const char* path, CxDecodeRequest* request, const ServiceCodes& codes, const DecodeStyle& style);
// Through the path's directory entry (which serves archive members), else as DecodeOfPath.
int32_t DecodeEntryOfPath(CDataManagerContext* context, const char* path, CxDecodeRequest* request,
                          const ServiceCodes& codes, const DecodeStyle& style);

int32_t EncodeBitmap(const void* header, const void* bits, uint32_t formatCode, const void* params, const char* path,
                     IepProgressCallback progress, void* progressContext);
int32_t GetDefaultEncodeParams(uint32_t formatCode, uint32_t* size, void* params);
int32_t ShowEncodeParamsDialog(LvxWindow parent, uint32_t formatCode, void* params);
int32_t ListEncoderFormats(int32_t* count, const IEP_FormatInfoS** formats);

// The keeper of the catalogue's keyword list, which lives above this library: the program
// hands it over. read: the keywords of the path's entry, in order; false when the path names
// no entry. write: puts the keywords on the path's entry, adding those the list lacks first;
// false when the path names no entry or no catalogue is connected. Without a keeper keywords
// read as absent and writes find no catalogue.
struct KeywordStore {
    std::function<bool(CDataManagerContext* context, const char* path, std::vector<std::string>* keywords)> read;
    std::function<bool(CDataManagerContext* context, const char* path, const std::vector<std::string>& keywords)>
        write;
};
void SetKeywordStore(KeywordStore store);
bool HasKeywordStore();

// The select-items dialog lives with the browser's dialogs, above this library: the program
// hands it over. It runs for the browser of the command, answers 0 on OK (the request's result
// then holds the chosen paths), -6 on Cancel and -1 when it could not run.
using ChooseItemsDialog = std::function<int32_t(IBrowser* browser, CxChooseRequest* request)>;
void SetChooseItemsDialog(ChooseItemsDialog dialog);
// -1 without a dialog or a browser.
int32_t ChooseItems(IBrowser* browser, CxChooseRequest* request);

// The six property names; -1 for another.
int PropertyIndex(const char* name);
// Whether a write request's kind, data and size hold what the property takes: text that ends
// within its size, a date of 8 bytes, keywords that end with an empty string within it.
bool IsWritableFieldRequest(const CxFieldRequest* request);
// -13 when the path names no entry or the property has no value.
int32_t GetPropertyOfPath(CDataManagerContext* context, const char* path, CxFieldRequest* request);
// -3 for a bad request, -14 when the path names no entry or no catalogue is connected.
int32_t SetPropertyOfPath(CDataManagerContext* context, const char* path, const CxFieldRequest* request);

// The display gamma of the window's options when they turn it on, else 1.
double DisplayGamma(IBrowser* browser);

// A malloc() block: the texts, each NUL-terminated, then an empty string.
char* MakePathList(const std::vector<std::string>& paths);
// The texts of such a list; stops at the empty string.
std::vector<std::string> ReadPathList(const char* list);
// A malloc() copy of a picture as a packed DIB (header, colour table, rows); null when the
// picture is empty or memory is short.
void* PackDib(const Dib& dib);

} // namespace extensions

// The static-page cache as the connection sequence uses it: the page for a status without a
// connection, and the refresh from the server's static-pages document.
//
// A refresh writes every page into a fresh folder beside "StaticPages" and puts it in that
// folder's place only when all are written, so a failed refresh keeps the pages (and the table)
// it had. Page names from the server are reduced to plain names; nothing else below the root
// is touched.

#include "onlineservices/Base64.h"
#include "onlineservices/StaticPageTable.h"
#include "onlineservices/Veltora.h"
#include "onlineservices/VeltoraDocuments.h"
#include "onlineservices/VeltoraStrings.h"

#include "platform/files/AtomicFile.h"
#include "platform/files/Paths.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <stdio.h>
#include <unistd.h>

#include <cstdlib>
#include <sstream>

namespace {

const char kPagesFolder[] = "StaticPages";

// The last part of a name that may carry '/' or '\\'; empty when nothing plain is left.
std::string PlainName(const std::string& name)
{
    const std::size_t slash = name.find_last_of("/\\");
    std::string plain = slash == std::string::npos ? name : name.substr(slash + 1);
    if (plain == "." || plain == ".." || plain.find('\0') != std::string::npos)
        plain.clear();
    return plain;
}

// Text pages are written as the server's platform reads them, with CR LF line ends.
std::string PageWithCrLf(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

// A new, private folder in the root; empty when it cannot be made.
std::string MakeFreshFolder(const std::string& root)
{
    if (files::CreateFolders(root) != ERROR_SUCCESS)
        return {};
    std::string pattern = files::Join(root, ".StaticPages.XXXXXX");
    return ::mkdtemp(pattern.data()) ? pattern : std::string();
}

// Puts the fresh folder in the place of "StaticPages" and removes the pages it replaced.
bool PutInPlace(const std::string& fresh, const std::string& target)
{
    if (::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    if (errno != EEXIST || ::renameat2(AT_FDCWD, fresh.c_str(), AT_FDCWD, target.c_str(), RENAME_EXCHANGE) != 0)
        return false;
    files::RemoveFolderTree(fresh);
    return true;
}

void AddStatuses(const veltora::OptionalText& list, const std::string& page, veltora::StaticPageTable& table)
{
    if (!list)
        return;
    std::istringstream pieces(*list);
    std::string piece;
    while (std::getline(pieces, piece, ',')) {
        const int status = std::atoi(piece.c_str());
        // A status the file would not read back as itself is left out, not changed.
        if (veltora::StatusReadsBack(status))
            table.emplace(status, page);
    }
}

// The page's bytes; 0, or the string id of the failure.
UINT PageBytes(const veltora::StaticPageFile& file, std::string* bytes)
{
    if (!file.contents)
        return IDS_VT_STATIC_READ;
    const std::string text = file.contents->text.value_or("");
    if (!file.contents->encode) {
        *bytes = PageWithCrLf(text);
        return 0;
    }
    return veltora::DecodeBase64(text, bytes) ? 0u : UINT(IDS_VT_STATIC_BASE64);
}

} // namespace

typVTResult CVeltoraBase::StaticPagesFailure(UINT id)
{
    SetError(VT_GENERAL_ERROR, static_cast<int>(id));
    return VT_GENERAL_ERROR;
}

// 0, or the string id of the first failure.
UINT CVeltoraBase::WriteStaticPages(const veltora::StaticPages& document, const std::string& folder)
{
    const std::string pages = files::Join(staticRoot_, kPagesFolder);
    for (const auto& file : document.files) {
        const std::string name = PlainName(file->filename.value_or(""));
        AddStatuses(file->defaultForStatus, files::Join(pages, name), staticPages_);
        std::string bytes;
        if (const UINT failure = PageBytes(*file, &bytes); failure != 0)
            return failure;
        if (name.empty() || files::AtomicWriteFile(files::Join(folder, name), bytes) != ERROR_SUCCESS)
            return IDS_VT_STATIC_WRITE;
    }
    return 0;
}

typVTResult CVeltoraBase::ParseStaticPageXML(const char* xml)
{
    XmlParseContext ctx;
    const std::string text = std::string(xml ? xml : "") + " ";
    std::unique_ptr<veltora::StaticPages> document = veltora::ReadStaticPages(ctx, text.c_str());
    if (!document)
        return StaticPagesFailure(IDS_VT_STATIC_XML);
    if (document->files.empty())
        return VT_OK;
    const std::string fresh = MakeFreshFolder(staticRoot_);
    if (fresh.empty())
        return StaticPagesFailure(IDS_VT_STATIC_DELETE);
    veltora::StaticPageTable previous = std::move(staticPages_);
    staticPages_.clear();
    UINT failure = WriteStaticPages(*document, fresh);
    if (failure == 0 && !PutInPlace(fresh, files::Join(staticRoot_, kPagesFolder)))
        failure = IDS_VT_STATIC_DELETE;
    if (failure != 0) {
        files::RemoveFolderTree(fresh);
        staticPages_ = std::move(previous);
        return StaticPagesFailure(failure);
    }
    veltora::SaveStaticPageTable(files::Join(staticRoot_, "StaticDefault.dat"), staticPages_);
    return VT_OK;
}

typVTResult CVeltoraBase::GetVeltoraStaticURL(int status, std::string& url)
{
    url.clear();
    auto entry = staticPages_.find(status);
    if (entry == staticPages_.end())
        entry = staticPages_.find(0);
    if (entry == staticPages_.end())
        return StaticPagesFailure(IDS_VT_STATIC_NO_PAGE);
    url = entry->second;
    return VT_OK;
}

int CVeltoraBase::StaticConnection(int status, std::string& url)
{
    GetVeltoraStaticURL(status, url);
    return HandleVeltoraErrorSimple("GetVeltoraStaticURL");
}

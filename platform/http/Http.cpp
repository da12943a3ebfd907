#include "platform/http/Http.h"

#include "platform/files/AtomicFile.h"

#include <curl/curl.h>

#include <mutex>

namespace http {

namespace {

std::mutex caMutex;
std::string testCaFile;

std::string TestCaFile()
{
    std::lock_guard<std::mutex> lock(caMutex);
    return testCaFile;
}

void InitialiseOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

} // namespace

void SetTestCertificateAuthority(const std::string& caFile)
{
    std::lock_guard<std::mutex> lock(caMutex);
    testCaFile = caFile;
}

// One call's state, seen by libcurl's call-backs.
struct Client::Transfer {
    std::atomic<bool>* interrupted = nullptr;
    const Progress* progress = nullptr;
    std::uint64_t limit = 0;
    std::uint64_t received = 0;
    bool tooLarge = false;
    std::string* headers = nullptr;
    std::string* body = nullptr;
    files::AtomicFileWriter* file = nullptr;
    bool writeFailed = false;
};

namespace {

size_t OnBody(char* data, size_t size, size_t count, void* context)
{
    auto* transfer = static_cast<Client::Transfer*>(context);
    const std::uint64_t bytes = std::uint64_t(size) * count;
    if (transfer->received + bytes > transfer->limit) {
        transfer->tooLarge = true;
        return 0;
    }
    transfer->received += bytes;
    if (transfer->body)
        transfer->body->append(data, bytes);
    if (transfer->file && transfer->file->Write(data, bytes) != ERROR_SUCCESS) {
        transfer->writeFailed = true;
        return 0;
    }
    return bytes;
}

// Every answer of a redirect chain sends its own block: only the last one is kept.
size_t OnHeader(char* data, size_t size, size_t count, void* context)
{
    auto* transfer = static_cast<Client::Transfer*>(context);
    const size_t bytes = size * count;
    if (transfer->headers) {
        if (bytes >= 5 && std::string_view(data, 5) == "HTTP/")
            transfer->headers->clear();
        transfer->headers->append(data, bytes);
    }
    return bytes;
}

int OnProgress(void* context, curl_off_t total, curl_off_t done, curl_off_t, curl_off_t)
{
    auto* transfer = static_cast<Client::Transfer*>(context);
    if (transfer->interrupted->load())
        return 1;
    if (transfer->progress && *transfer->progress &&
        !(*transfer->progress)(static_cast<std::uint64_t>(done), static_cast<std::uint64_t>(total)))
        return 1;
    return 0;
}

} // namespace

Client::Client()
{
    InitialiseOnce();
    handle_ = curl_easy_init();
}

Client::~Client()
{
    if (handle_)
        curl_easy_cleanup(static_cast<CURL*>(handle_));
}

Outcome Client::Perform(Transfer& transfer)
{
    CURL* curl = static_cast<CURL*>(handle_);
    if (!curl)
        return {CURLE_FAILED_INIT, curl_easy_strerror(CURLE_FAILED_INIT)};
    transfer.interrupted = &interrupted_;
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 5L);
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    const std::string ca = TestCaFile();
    if (!ca.empty()) {
        curl_easy_setopt(curl, CURLOPT_CAINFO, ca.c_str());
        curl_easy_setopt(curl, CURLOPT_CAPATH, nullptr);
    }
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits_.connectSeconds);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, limits_.lowSpeedSeconds);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &OnBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &OnHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &transfer);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &OnProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &transfer);
    char message[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, message);
    CURLcode code = curl_easy_perform(curl);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, nullptr);
    interrupted_.store(false);
    if (transfer.tooLarge)
        code = CURLE_FILESIZE_EXCEEDED;
    if (code == CURLE_OK)
        return {};
    return {static_cast<int>(code), message[0] ? message : curl_easy_strerror(code)};
}

Outcome Client::Post(const PostRequest& request, Answer* answer)
{
    *answer = {};
    CURL* curl = static_cast<CURL*>(handle_);
    if (curl)
        curl_easy_reset(curl);
    Transfer transfer;
    transfer.limit = request.maxAnswer;
    transfer.headers = &answer->headers;
    transfer.body = &answer->body;
    curl_slist* headers = nullptr;
    if (!request.contentType.empty())
        headers = curl_slist_append(headers, ("Content-Type: " + request.contentType).c_str());
    for (const std::string& line : request.headers)
        headers = curl_slist_append(headers, line.c_str());
    // No "Expect: 100-continue" round trip before the body.
    headers = curl_slist_append(headers, "Expect:");
    if (curl) {
        curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        if (!request.userAgent.empty())
            curl_easy_setopt(curl, CURLOPT_USERAGENT, request.userAgent.c_str());
    }
    Outcome outcome = Perform(transfer);
    if (curl) {
        curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &answer->status);
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, nullptr);
    }
    curl_slist_free_all(headers);
    return outcome;
}

Outcome Client::Download(const std::string& url, const std::string& path, const Progress& progress,
                         std::uint64_t maxSize)
{
    CURL* curl = static_cast<CURL*>(handle_);
    if (curl)
        curl_easy_reset(curl);
    files::AtomicFileWriter file(path);
    if (const LONG error = file.Open(); error != ERROR_SUCCESS)
        return {kWriteError, "The file cannot be written: " + path};
    Transfer transfer;
    transfer.limit = maxSize;
    transfer.progress = &progress;
    transfer.file = &file;
    if (curl) {
        curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    }
    Outcome outcome = Perform(transfer);
    if (outcome.ok() && file.Commit() != ERROR_SUCCESS)
        outcome = {kWriteError, "The file cannot be written: " + path};
    return outcome;
}

} // namespace http

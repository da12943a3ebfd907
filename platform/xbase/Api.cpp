// The C-style calls: argument checks, the instance's error code, and forwarding to Data and Field.

#include "platform/xbase/Data.h"
#include "platform/xbase/Gather.h"
#include "platform/xbase/Index.h"
#include "platform/xbase/Relate.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <random>
#include <strings.h>
#include <sys/stat.h>
#include <vector>

using xbase::Data;
using xbase::Field;

int xbase::RecordError(CODE4* c4, int rc, const char* file)
{
    if (c4 && rc < 0) {
        c4->errorCode = rc;
        if (c4->errorHook)
            c4->errorHook(c4, rc, 0, file, nullptr, nullptr);
    }
    return rc;
}

namespace {

int Report(CODE4* c4, int rc, const char* file = "")
{
    return xbase::RecordError(c4, rc, file);
}

int Report(DATA4* d4, int rc)
{
    return Report(d4 ? &d4->code() : nullptr, rc, d4 ? d4->path().c_str() : "");
}

int Report(FIELD4* f, int rc)
{
    return Report(f ? &f->data().code() : nullptr, rc);
}

CODE4* CodeOf(CODE4* c4)
{
    return c4;
}

CODE4* CodeOf(DATA4* d4)
{
    return d4 ? &d4->code() : nullptr;
}

CODE4* CodeOf(FIELD4* f)
{
    return f ? &f->data().code() : nullptr;
}

// The engine calls' result, reported (an exception thrown below becomes e4memory).
template <typename Target, typename Fn> int Call(Target* target, Fn&& fn)
{
    return Report(target, xbase::NoThrow(nullptr, e4memory, fn));
}

// The same for calls that answer something else: failed when an exception was thrown.
template <typename Target, typename Answer, typename Fn> Answer Guard(Target* target, Answer failed, Fn&& fn)
{
    return xbase::NoThrow(CodeOf(target), failed, fn);
}

bool Ready(CODE4* c4)
{
    return c4 && c4->state() && c4->state()->initialised;
}

std::string WithExtension(const char* name)
{
    std::string path(name);
    std::size_t slash = path.find_last_of('/');
    std::size_t dot = path.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash))
        path += ".dbf";
    return path;
}

// Scratch tables live in a folder of this process's own (mode 0700) under the temporary
// folder, so that no other user can see, guess or take their names; the folders go when the
// process ends. A new one is made when the temporary folder changes or the last one is gone.
std::string ScratchFolder()
{
    static std::mutex lock;
    static std::string parent;
    static std::string folder;
    static std::vector<std::string> made;
    std::lock_guard<std::mutex> hold(lock);
    std::error_code ec;
    std::string current = std::filesystem::temp_directory_path(ec).string();
    if (ec)
        current = "/tmp";
    struct stat st;
    if (!folder.empty() && parent == current && lstat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
        return folder;
    std::string pattern = current + "/lumvex-xbase-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return {};
    if (made.empty())
        std::atexit([] {
            for (const std::string& path : made) {
                std::error_code ignored;
                std::filesystem::remove_all(path, ignored);
            }
        });
    parent = current;
    folder = pattern;
    made.push_back(folder);
    return folder;
}

// "" when no scratch folder can be made.
std::string TemporaryName()
{
    static thread_local std::mt19937_64 random{std::random_device{}()};
    const std::string folder = ScratchFolder();
    if (folder.empty())
        return {};
    char name[40];
    std::snprintf(name, sizeof name, "xb%012llx.dbf", static_cast<unsigned long long>(random() & 0xFFFFFFFFFFFFull));
    return folder + "/" + name;
}

} // namespace

CODE4::CODE4() : state_(std::make_unique<xbase::EngineState>()) {}

CODE4::~CODE4()
{
    code4initUndo(this);
}

// ---- engine instance

int code4init(CODE4* c4)
{
    if (!c4)
        return e4parm;
    if (!c4->state_)
        c4->state_ = std::make_unique<xbase::EngineState>();
    c4->state_->initialised = true;
    c4->errorCode = 0;
    return r4success;
}

int code4initUndo(CODE4* c4)
{
    if (!Ready(c4))
        return r4success;
    int rc = code4closeAll(c4);
    c4->state_->initialised = false;
    return rc;
}

int code4closeAll(CODE4* c4)
{
    if (!Ready(c4))
        return e4parm;
    int result = r4success;
    while (!c4->state()->relations.empty())
        delete c4->state()->relations.back(); // before the tables they position
    while (!c4->state()->open.empty()) {
        Data* d = c4->state()->open.back();
        int rc = xbase::NoThrow(nullptr, e4memory, [&] { return d->close(); });
        if (rc < 0 && result == r4success)
            result = rc;
    }
    return Report(c4, result);
}

int code4dateFormatSet(CODE4* c4, const char* format)
{
    if (!Ready(c4) || !format)
        return Report(c4, e4parm);
    c4->state()->dateFormat = format;
    return r4success;
}

int code4memoCompress(CODE4* c4, int on)
{
    if (!Ready(c4))
        return e4parm;
    int was = c4->state()->memoCompress ? 1 : 0;
    c4->state()->memoCompress = on != 0;
    return was;
}

int error4code(CODE4* c4)
{
    return c4 ? c4->errorCode : e4parm;
}

int error4set(CODE4* c4, int code)
{
    if (!c4)
        return e4parm;
    int was = c4->errorCode;
    c4->errorCode = code;
    return was;
}

const char* error4text(CODE4*, int code)
{
    switch (code) {
    case r4success:
        return "No error";
    case r4noOpen:
        return "File cannot be opened";
    case e4close:
        return "Closing File";
    case e4create:
        return "Creating File";
    case e4open:
        return "Opening File";
    case e4read:
        return "Reading File";
    case e4remove:
        return "Removing File";
    case e4rename:
        return "Renaming File";
    case e4write:
        return "Writing to File";
    case e4lock:
        return "Locking a File";
    case e4unlock:
        return "Unlocking a File";
    case e4data:
        return "File is not a Data File";
    case e4fieldName:
        return "Unrecognized Field Name";
    case e4fieldType:
        return "Unrecognized Field Type";
    case e4recordLen:
        return "Record Length is too Large";
    case e4append:
        return "Record Append Attempt Past End of File";
    case e4memo:
        return "Memo File is Damaged";
    case e4readOnly:
        return "File is Read Only";
    case e4info:
        return "Unexpected Information";
    case e4memory:
        return "Out of Memory";
    case e4parm:
        return "Unexpected Parameter";
    case e4index:
        return "Index File is Damaged";
    case e4tagName:
        return "Tag Name not Found";
    case e4unique:
        return "Unique Key Error";
    case e4tagInfo:
        return "Tag Information is Invalid";
    case e4expr:
        return "Expression Error";
    default:
        return "Unknown Error";
    }
}

// ---- low-level files

FILE4::FILE4() = default;
FILE4::~FILE4() = default;

int file4open(FILE4* file, CODE4* c4, const char* name, int)
{
    if (!file || !Ready(c4) || !name)
        return Report(c4, e4parm);
    auto f = std::make_unique<xbase::File>();
    bool write = !c4->readOnly;
    bool denyRead = c4->accessMode == OPEN4DENY_RW;
    bool denyWrite = denyRead || c4->accessMode == OPEN4DENY_WRITE;
    if (!f->open(name, write) || !f->share(write, denyRead, denyWrite)) {
        int rc = c4->errOpen ? e4open : r4noOpen;
        c4->errorCode = rc;
        return rc;
    }
    file->file_ = std::move(f);
    return r4success;
}

int file4close(FILE4* file)
{
    if (!file || !file->file_)
        return e4parm;
    file->file_.reset();
    return r4success;
}

long long file4len(FILE4* file)
{
    std::uint64_t size = 0;
    if (!file || !file->file_ || !file->file_->size(size))
        return e4len;
    return static_cast<long long>(size);
}

int file4lenSet(FILE4* file, long long length)
{
    if (!file || !file->file_ || length < 0)
        return e4parm;
    return file->file_->truncate(static_cast<std::uint64_t>(length)) ? r4success : e4lenSet;
}

unsigned file4read(FILE4* file, long long position, void* buffer, unsigned length)
{
    if (!file || !file->file_ || position < 0 || !buffer)
        return 0;
    long long n = file->file_->readSome(static_cast<std::uint64_t>(position), buffer, length);
    return n < 0 ? 0 : static_cast<unsigned>(n);
}

int file4write(FILE4* file, long long position, const void* buffer, unsigned length)
{
    if (!file || !file->file_ || position < 0 || (!buffer && length > 0))
        return e4parm;
    return file->file_->write(static_cast<std::uint64_t>(position), buffer, length) ? r4success : e4write;
}

// ---- tables

DATA4* d4open(CODE4* c4, const char* name)
{
    if (!Ready(c4) || !name || !*name) {
        Report(c4, e4parm);
        return nullptr;
    }
    return Guard(c4, static_cast<DATA4*>(nullptr), [&] {
        int rc = r4success;
        std::string path = WithExtension(name);
        Data* d = Data::open(*c4, path, rc);
        if (!d) {
            c4->errorCode = rc; // r4noOpen included: the quiet answer is read from here
            Report(c4, rc, path.c_str());
        }
        return d;
    });
}

bool TagSpecs(const TAG4INFO* tags, std::vector<xbase::TagSpec>& out)
{
    for (const TAG4INFO* t = tags; t && t->name; ++t) {
        if (!t->expression)
            return false;
        out.push_back({t->name, t->expression, t->filter ? t->filter : "", t->unique, t->descending != 0});
    }
    return true;
}

DATA4* d4create(CODE4* c4, const char* name, const FIELD4INFO* fields, const TAG4INFO* tags)
{
    return Guard(c4, static_cast<DATA4*>(nullptr), [&]() -> DATA4* {
        std::vector<xbase::TagSpec> tagSpecs;
        if (!Ready(c4) || !fields || !TagSpecs(tags, tagSpecs)) {
            Report(c4, e4parm);
            return nullptr;
        }
        std::vector<xbase::ColumnSpec> specs;
        for (const FIELD4INFO* f = fields; f->name; ++f)
            specs.push_back({f->name, f->type, f->len, f->dec, f->attribute});
        bool temporary = !name || c4->createTemp;
        std::string path = name ? WithExtension(name) : TemporaryName();
        if (path.empty()) {
            Report(c4, e4create);
            return nullptr;
        }
        int rc = r4success;
        Data* d = Data::create(*c4, path, temporary, specs, tagSpecs, rc);
        if (!d)
            Report(c4, rc);
        return d;
    });
}

DATA4* d4copyTable(DATA4* d4, const char* name)
{
    if (!d4 || !name || !*name) {
        Report(d4, e4parm);
        return nullptr;
    }
    return Guard(d4, static_cast<DATA4*>(nullptr), [&] {
        int rc = r4success;
        Data* copy = d4->copyTo(WithExtension(name), rc);
        if (!copy)
            Report(d4, rc);
        return copy;
    });
}

std::vector<FIELD4INFO> d4fieldInfo(DATA4* d4)
{
    std::vector<FIELD4INFO> out;
    if (d4) {
        for (auto& f : d4->fields()) {
            const auto& c = f->layout();
            out.push_back({c.name.c_str(), c.type, c.width, c.decimals, c.attribute});
        }
    }
    out.push_back({nullptr, 0, 0, 0, 0});
    return out;
}

int d4close(DATA4* d4)
{
    if (!d4)
        return e4parm;
    CODE4* c4 = &d4->code();
    return Call(c4, [&] { return d4->close(); });
}

const char* d4alias(DATA4* d4)
{
    return d4 ? d4->alias().c_str() : "";
}

CODE4* d4codeBase(DATA4* d4)
{
    return d4 ? &d4->code() : nullptr;
}

int d4top(DATA4* d4)
{
    return d4 ? Call(d4, [&] { return d4->top(); }) : e4parm;
}
int d4bottom(DATA4* d4)
{
    return d4 ? Call(d4, [&] { return d4->bottom(); }) : e4parm;
}
int d4skip(DATA4* d4, long n)
{
    return d4 ? Call(d4, [&] { return d4->skip(n); }) : e4parm;
}
int d4go(DATA4* d4, long recNo)
{
    return d4 ? Call(d4, [&] { return d4->go(recNo); }) : e4parm;
}
int d4eof(DATA4* d4)
{
    return d4 ? d4->eof() : 1;
}
int d4bof(DATA4* d4)
{
    return d4 ? d4->bof() : 1;
}
long d4recNo(DATA4* d4)
{
    return d4 ? d4->recNo() : 0;
}
long d4recCount(DATA4* d4)
{
    return d4 ? d4->currentCount() : 0;
}
int d4appendStart(DATA4* d4, int useMemoEntries)
{
    return d4 ? Call(d4, [&] { return d4->appendStart(useMemoEntries != 0); }) : e4parm;
}
int d4blank(DATA4* d4)
{
    return d4 ? Call(d4, [&] { return d4->blank(); }) : e4parm;
}
int d4append(DATA4* d4)
{
    return d4 ? Call(d4, [&] { return d4->append(); }) : e4parm;
}
int d4write(DATA4* d4, long recNo)
{
    return d4 ? Call(d4, [&] { return d4->write(recNo); }) : e4parm;
}
int d4flush(DATA4* d4)
{
    return d4 ? Call(d4, [&] { return d4->flush(); }) : e4parm;
}
int d4unlock(DATA4* d4)
{
    return d4 ? Call(d4, [&] { return d4->unlock(); }) : e4parm;
}

int d4lock(DATA4* d4, long recNo)
{
    return d4 ? Call(d4, [&] { return d4->lockRecord(recNo); }) : e4parm;
}

int d4lockAddFile(DATA4* d4)
{
    if (!d4)
        return e4parm;
    d4->queueFileLock(true);
    return r4success;
}

int code4lock(CODE4* c4)
{
    if (!Ready(c4))
        return e4parm;
    int rc = Call(c4, [&] {
        std::vector<Data*> taken;
        int rc = r4success;
        try {
            for (Data* d : c4->state()->open) {
                if (!d->fileLockQueued() || d->fileLocked())
                    continue;
                taken.push_back(d);
                if ((rc = d->lockFile()) != r4success)
                    break;
            }
        } catch (...) {
            rc = e4memory;
        }
        if (rc != r4success) {
            // All or nothing: what this call took goes back.
            for (Data* d : taken)
                d->unlockFile();
        }
        return rc;
    });
    return rc == r4success ? code4lockClear(c4) : rc;
}

int code4lockClear(CODE4* c4)
{
    if (!Ready(c4))
        return e4parm;
    for (Data* d : c4->state()->open)
        d->queueFileLock(false);
    return r4success;
}

int code4unlock(CODE4* c4)
{
    if (!Ready(c4))
        return e4parm;
    int result = r4success;
    for (Data* d : c4->state()->open) {
        int rc = xbase::NoThrow(nullptr, e4memory, [&] { return d->unlock(); });
        if (rc < 0 && result == r4success)
            result = rc;
    }
    return Report(c4, result);
}

int code4optStart(CODE4* c4)
{
    if (!Ready(c4))
        return e4parm;
    c4->state()->optimizing = true;
    return r4success;
}

int code4optSuspend(CODE4* c4)
{
    if (!Ready(c4))
        return e4parm;
    int result = r4success;
    for (Data* d : c4->state()->open) {
        int rc = xbase::NoThrow(nullptr, e4memory, [&] { return d->flushBuffers(); });
        if (rc < 0 && result == r4success)
            result = rc;
    }
    c4->state()->optimizing = false;
    xbase::ReleaseKeptReads(*c4);
    return Report(c4, result);
}

int d4optimize(DATA4* d4, int mode)
{
    if (!d4 || mode < -1 || mode > 1)
        return Report(d4, e4parm);
    d4->setOptimize(mode);
    return r4success;
}

int d4optimizeWrite(DATA4* d4, int mode)
{
    if (!d4 || mode < -1 || mode > 1)
        return Report(d4, e4parm);
    int rc = Call(d4, [&] { return d4->flushBuffers(); }); // what was buffered under the old setting
    d4->setOptimizeWrite(mode);
    if (!xbase::HasHeldBatch(d4->code()))
        xbase::ReleaseKeptReads(d4->code());
    return rc;
}

long long d4changeCount(DATA4* d4)
{
    return d4 ? static_cast<long long>(d4->changeCount()) : 0;
}
int d4pack(DATA4* d4)
{
    return d4 ? Call(d4, [&] { return d4->pack(); }) : e4parm;
}
int d4zap(DATA4* d4, long first, long last)
{
    return d4 ? Call(d4, [&] { return d4->zap(first, last); }) : e4parm;
}
int d4memoCompress(DATA4* d4)
{
    return d4 ? Call(d4, [&] { return d4->memoCompress(); }) : e4parm;
}

int d4delete(DATA4* d4)
{
    if (!d4)
        return e4parm;
    d4->setDeleted(true);
    return r4success;
}

int d4recall(DATA4* d4)
{
    if (!d4)
        return e4parm;
    d4->setDeleted(false);
    return r4success;
}

int d4deleted(DATA4* d4)
{
    return d4 && d4->deleted() ? 1 : 0;
}

int d4fieldsAdd(DATA4* d4, int n, const FIELD4INFO* fields)
{
    if (!d4 || n < 1 || !fields)
        return Report(d4, e4parm);
    return Call(d4, [&] {
        std::vector<xbase::ColumnSpec> specs;
        for (int i = 0; i < n; ++i) {
            if (!fields[i].name)
                return e4parm;
            specs.push_back({fields[i].name, fields[i].type, fields[i].len, fields[i].dec, fields[i].attribute});
        }
        return d4->fieldsAdd(specs);
    });
}

int d4fieldsRemove(DATA4* d4, int n, const char* const* names)
{
    if (!d4 || n < 1 || !names)
        return Report(d4, e4parm);
    return Call(d4, [&] {
        std::vector<std::string> list;
        for (int i = 0; i < n; ++i) {
            if (!names[i])
                return e4parm;
            list.emplace_back(names[i]);
        }
        return d4->fieldsRemove(list);
    });
}

std::int64_t d4autoIncrementNext(DATA4* d4)
{
    return d4 ? d4->autoNext() : 0;
}
int d4autoIncrementSet(DATA4* d4, std::int64_t next)
{
    return d4 ? Call(d4, [&] { return d4->setAutoNext(next); }) : e4parm;
}

int d4autoIncrementEnable(DATA4* d4, int on)
{
    if (!d4)
        return e4parm;
    d4->enableAutoIncrement(on != 0);
    return r4success;
}

int d4timeStampEnable(DATA4* d4, int on)
{
    if (!d4)
        return e4parm;
    d4->enableTimeStamp(on != 0);
    return r4success;
}

int d4numFields(DATA4* d4)
{
    return d4 ? static_cast<int>(d4->fields().size()) : 0;
}

FIELD4* d4field(DATA4* d4, const char* name)
{
    if (!d4)
        return nullptr;
    Field* f = d4->field(name);
    if (!f)
        Report(d4, e4fieldName);
    return f;
}

FIELD4* d4fieldJ(DATA4* d4, int j)
{
    if (!d4 || j < 1 || j > d4numFields(d4)) {
        Report(d4, e4parm);
        return nullptr;
    }
    return d4->fields()[static_cast<std::size_t>(j - 1)].get();
}

// ---- columns

int f4assign(FIELD4* f, const char* text)
{
    return f ? Call(f, [&] { return f->assign(text ? text : "", text ? std::strlen(text) : 0); }) : e4parm;
}

int f4assignN(FIELD4* f, const char* data, unsigned len)
{
    return f && (data || len == 0) ? Call(f, [&] { return f->assign(data ? data : "", len); }) : Report(f, e4parm);
}

int f4assignChar(FIELD4* f, int ch)
{
    char c = static_cast<char>(ch);
    return f ? Call(f, [&] { return f->assign(&c, 1); }) : e4parm;
}

int f4assignInt(FIELD4* f, int value)
{
    return f ? Call(f, [&] { return f->assignLong(value); }) : e4parm;
}
int f4assignLong(FIELD4* f, long value)
{
    return f ? Call(f, [&] { return f->assignLong(value); }) : e4parm;
}
int f4assignDouble(FIELD4* f, double value)
{
    return f ? Call(f, [&] { return f->assignDouble(value); }) : e4parm;
}

int f4assignField(FIELD4* to, const FIELD4* from)
{
    return to && from ? Call(to, [&] { return to->assignField(*const_cast<FIELD4*>(from)); }) : Report(to, e4parm);
}

int f4blank(FIELD4* f)
{
    if (!f)
        return e4parm;
    f->blank();
    return r4success;
}

namespace {

// The column's text, or null when it could not be made.
const char* TextOf(FIELD4* f)
{
    return Guard(f, static_cast<const char*>(nullptr), [&] { return f->str(); });
}

} // namespace

const char* f4str(FIELD4* f)
{
    const char* s = f ? TextOf(f) : nullptr;
    return s ? s : "";
}

int f4null(FIELD4* f)
{
    return f && f->isNull() ? 1 : 0;
}

const char* f4ptr(FIELD4* f)
{
    return f ? f->bytes() : "";
}

unsigned f4ncpy(FIELD4* f, char* buffer, unsigned size)
{
    if (!f || !buffer || size == 0)
        return 0;
    const char* s = TextOf(f);
    std::size_t n = s ? std::min<std::size_t>(f->text().size(), size - 1) : 0;
    if (n > 0)
        std::memcpy(buffer, s, n);
    buffer[n] = '\0';
    return static_cast<unsigned>(n);
}

long f4long(FIELD4* f)
{
    return f ? static_cast<long>(f->asLong()) : 0;
}
double f4double(FIELD4* f)
{
    return f ? f->asDouble() : 0;
}
int f4int(FIELD4* f)
{
    if (!f)
        return 0;
    std::int64_t v = f->asLong();
    return static_cast<int>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}
unsigned f4len(FIELD4* f)
{
    return f ? f->layout().width : 0;
}
int f4type(FIELD4* f)
{
    return f ? f->type() : 0;
}
int f4decimals(FIELD4* f)
{
    return f ? static_cast<int>(f->layout().decimals) : 0;
}
const char* f4name(FIELD4* f)
{
    return f ? f->layout().name.c_str() : "";
}
DATA4* f4data(FIELD4* f)
{
    return f ? &f->data() : nullptr;
}

int f4memoAssign(FIELD4* f, const char* text)
{
    return f ? Call(f, [&] { return f->memoAssign(text ? text : "", text ? std::strlen(text) : 0); }) : e4parm;
}

int f4memoAssignN(FIELD4* f, const char* data, unsigned len)
{
    return f && (data || len == 0) ? Call(f, [&] { return f->memoAssign(data ? data : "", len); }) : Report(f, e4parm);
}

const char* f4memoPtr(FIELD4* f)
{
    if (!f)
        return "";
    if (!f->memo())
        return f4str(f);
    const std::string* value = nullptr;
    if (Call(f, [&] { return f->memoValue(value); }) != r4success)
        return "";
    return value->c_str();
}

const char* f4memoStr(FIELD4* f)
{
    return f4memoPtr(f);
}

unsigned f4memoLen(FIELD4* f)
{
    if (!f)
        return 0;
    if (!f->memo())
        return TextOf(f) ? static_cast<unsigned>(f->text().size()) : 0;
    const std::string* value = nullptr;
    if (Call(f, [&] { return f->memoValue(value); }) != r4success)
        return 0;
    return static_cast<unsigned>(value->size());
}

unsigned f4memoNcpy(FIELD4* f, char* buffer, unsigned size)
{
    if (!f || !buffer || size == 0)
        return 0;
    const char* p = f4memoPtr(f);
    std::size_t n = std::min<std::size_t>(f4memoLen(f), size - 1);
    std::memcpy(buffer, p, n);
    buffer[n] = '\0';
    return static_cast<unsigned>(n);
}

// ---- seeks and tags

int d4seek(DATA4* d4, const char* key)
{
    if (!d4 || !key)
        return Report(d4, e4parm);
    return Call(d4, [&] { return d4->seek(key, std::strlen(key), false); });
}

int d4seekN(DATA4* d4, const char* key, int len)
{
    if (!d4 || (!key && len > 0) || len < 0)
        return Report(d4, e4parm);
    return Call(d4, [&] { return d4->seek(key ? key : "", static_cast<std::size_t>(len), false); });
}

int d4seekDouble(DATA4* d4, double key)
{
    return d4 ? Call(d4, [&] { return d4->seekDouble(key, false); }) : e4parm;
}

int d4seekNext(DATA4* d4, const char* key)
{
    if (!d4 || !key)
        return Report(d4, e4parm);
    return Call(d4, [&] { return d4->seek(key, std::strlen(key), true); });
}

int d4seekNextN(DATA4* d4, const char* key, int len)
{
    if (!d4 || (!key && len > 0) || len < 0)
        return Report(d4, e4parm);
    return Call(d4, [&] { return d4->seek(key ? key : "", static_cast<std::size_t>(len), true); });
}

int d4seekNextDouble(DATA4* d4, double key)
{
    return d4 ? Call(d4, [&] { return d4->seekDouble(key, true); }) : e4parm;
}

TAG4* d4tag(DATA4* d4, const char* name)
{
    if (!d4)
        return nullptr;
    xbase::Tag* t = d4->index() ? d4->index()->tag(name) : nullptr;
    if (!t)
        Report(d4, e4tagName);
    return t;
}

TAG4* d4tagNext(DATA4* d4, TAG4* tag)
{
    if (!d4 || !d4->index())
        return nullptr;
    auto& tags = d4->index()->tags();
    if (!tag)
        return tags.empty() ? nullptr : tags.front().get();
    for (std::size_t i = 0; i + 1 < tags.size(); ++i)
        if (tags[i].get() == tag)
            return tags[i + 1].get();
    return nullptr;
}

TAG4* d4tagSelected(DATA4* d4)
{
    return d4 ? d4->selected() : nullptr;
}

int d4tagSelect(DATA4* d4, TAG4* tag)
{
    if (!d4 || (tag && (!d4->index() || &tag->index() != d4->index())))
        return Report(d4, e4parm);
    d4->select(tag);
    return r4success;
}

const char* t4alias(TAG4* tag)
{
    return tag ? tag->name().c_str() : "";
}

const char* t4expr(TAG4* tag)
{
    return tag ? tag->spec().expression.c_str() : "";
}

const char* t4filter(TAG4* tag)
{
    return tag ? tag->spec().filter.c_str() : "";
}

int t4unique(TAG4* tag)
{
    return tag ? tag->spec().unique : 0;
}

int t4uniqueSet(TAG4* tag, int unique)
{
    return tag ? Report(&tag->index().data(), tag->setUnique(unique)) : e4parm;
}

namespace {

int TagOnlySeek(TAG4* tag, const std::string& key, std::size_t partial)
{
    xbase::Cursor c;
    xbase::Index::ReadGuard guard(&tag->index());
    int rc = tag->index().refresh();
    return rc != r4success ? rc : tag->find(key, partial, c);
}

} // namespace

int t4seekN(TAG4* tag, const char* key, int len)
{
    if (!tag || (!key && len > 0) || len < 0)
        return e4parm;
    return Call(&tag->index().data(), [&] {
        std::string k;
        std::size_t partial = 0;
        int rc = tag->seekKey(key ? key : "", static_cast<std::size_t>(len), k, partial);
        return rc != r4success ? rc : TagOnlySeek(tag, k, partial);
    });
}

int t4seek(TAG4* tag, const char* key)
{
    return key ? t4seekN(tag, key, static_cast<int>(std::strlen(key))) : e4parm;
}

int t4seekDouble(TAG4* tag, double key)
{
    if (!tag)
        return e4parm;
    return Call(&tag->index().data(), [&] {
        std::string k;
        int rc = tag->seekKeyDouble(key, k);
        return rc != r4success ? rc : TagOnlySeek(tag, k, k.size());
    });
}

int t4seekDoubles(TAG4* tag, const double* keys, int n, char* found)
{
    if (!tag || n < 0 || (n > 0 && (!keys || !found)))
        return e4parm;
    return Call(&tag->index().data(), [&] {
        xbase::Index::ReadGuard guard(&tag->index());
        int rc = tag->index().refresh();
        std::string k;
        for (int i = 0; rc == r4success && i < n; ++i) {
            found[i] = 0;
            if ((rc = tag->seekKeyDouble(keys[i], k)) != r4success)
                break;
            xbase::Cursor c;
            const int hit = tag->find(k, k.size(), c);
            if (hit < 0)
                rc = hit;
            found[i] = hit == r4success ? 1 : 0;
        }
        return rc;
    });
}

INDEX4* d4index(DATA4* d4, const char* name)
{
    if (!d4 || !d4->index())
        return nullptr;
    if (name && *name) {
        std::string want = WithExtension(name);
        std::string base = want.substr(want.find_last_of('/') == std::string::npos ? 0 : want.find_last_of('/') + 1);
        std::string stem = base.substr(0, base.find_last_of('.'));
        if (strcasecmp(stem.c_str(), d4->alias().c_str()) != 0)
            return nullptr;
    }
    return d4->index();
}

namespace {

INDEX4* CreateIndex(DATA4* d4, const char* name, const TAG4INFO* tags)
{
    std::vector<xbase::TagSpec> specs;
    if (!d4 || !tags || !TagSpecs(tags, specs)) {
        Report(d4, e4parm);
        return nullptr;
    }
    if (name && *name) {
        std::string base(name);
        base = base.substr(base.find_last_of('/') == std::string::npos ? 0 : base.find_last_of('/') + 1);
        base = base.substr(0, base.find_last_of('.'));
        if (strcasecmp(base.c_str(), d4->alias().c_str()) != 0) {
            Report(d4, e4parm); // only the production index is kept
            return nullptr;
        }
    }
    if (d4->code().safety && !d4->index() && xbase::FileExists(d4->indexFile())) {
        Report(d4, e4create);
        return nullptr;
    }
    int rc = d4->createIndex(specs);
    if (rc != r4success) {
        Report(d4, rc);
        return nullptr;
    }
    return d4->index();
}

} // namespace

INDEX4* i4create(DATA4* d4, const char* name, const TAG4INFO* tags)
{
    return d4 ? Guard(d4, static_cast<INDEX4*>(nullptr), [&] { return CreateIndex(d4, name, tags); }) : nullptr;
}

int i4reindex(INDEX4* index)
{
    return index ? Call(&index->data(), [&] { return index->data().reindex(); }) : e4parm;
}

int d4reindex(DATA4* d4)
{
    return d4 ? Call(d4, [&] { return d4->reindex(); }) : e4parm;
}

std::vector<TAG4INFO> i4tagInfo(INDEX4* index)
{
    std::vector<TAG4INFO> out;
    if (index) {
        for (auto& t : index->tags()) {
            const auto& s = t->spec();
            out.push_back({s.name.c_str(), s.expression.c_str(), s.filter.empty() ? nullptr : s.filter.c_str(),
                           s.unique, s.descending ? 1 : 0});
        }
    }
    out.push_back({nullptr, nullptr, nullptr, 0, 0});
    return out;
}

int i4tagAdd(INDEX4* index, const TAG4INFO* tags)
{
    if (!index || !tags)
        return e4parm;
    return Call(&index->data(), [&] {
        std::vector<xbase::TagSpec> specs = index->specs();
        if (!TagSpecs(tags, specs))
            return e4parm;
        return index->data().createIndex(specs);
    });
}

int d4gatherAppends(DATA4* d4, const std::function<int()>& appends)
{
    if (!d4 || !appends)
        return Report(d4, e4parm);
    return xbase::NoThrow(&d4->code(), e4memory, [&] {
        struct Gathering {
            DATA4* data;
            // Also when appends throws: what it gathered is written before the call ends.
            ~Gathering()
            {
                if (data)
                    data->gather(false);
            }
        } gathering{d4};
        d4->gather(true);
        const int rc = appends();
        gathering.data = nullptr;
        const int written = d4->gather(false);
        return rc != 0 ? rc : Report(d4, written);
    });
}

#pragma once
// The xBase engine as the catalogue tables call it: engine instances (CODE4), open tables (DATA4)
// and their columns (FIELD4), with the engine's function names and the result codes that callers
// test. The files are the Visual FoxPro family's: data files (".dbf", version byte 0x30) and memo
// files (".fpt"); older dBase and FoxPro data files (L, N and D columns, ASCII memo pointers) are
// read and written as they are. dBase III and IV tables with memos (version bytes 0x83 and 0x8B,
// memos in a ".dbt" file) are not opened at all, not even for reading: d4open answers
// e4fieldType.
//
// Results: 0 (r4success) and the positive r4... codes are answers; a negative result is an error,
// kept in the instance's errorCode until error4set clears it. Every length, count and offset read
// from a file is checked against the file's real size before use, so a damaged file gives an
// error code, never a read past its end.
//
// Threads: an engine instance and everything opened through it is used by one thread at a time.
// Several instances may live in one process; each has its own open tables.

#include <cstdint>
#include <memory>
#include <vector>

namespace xbase {
class Data;
class File;
class Field;
class Index;
class Tag;
struct EngineState;
struct ExprHandle;
struct Relate;
} // namespace xbase

using DATA4 = xbase::Data;
using FIELD4 = xbase::Field;
using INDEX4 = xbase::Index;
using TAG4 = xbase::Tag;
using EXPR4 = xbase::ExprHandle;
using RELATE4 = xbase::Relate;

// Answers.
constexpr int r4success = 0;
constexpr int r4after = 2; // a seek stopped after the key
constexpr int r4eof = 3;   // moved past the last record
constexpr int r4bof = 4;   // moved before the first record
constexpr int r4entry = 5; // no such record number
constexpr int r4unique = 20;
constexpr int r4uniqueContinue = 25;
constexpr int r4locked = 50;
constexpr int r4noCreate = 60;
constexpr int r4noOpen = 70;
constexpr int r4terminate = 80;

// Relations: how a slave's records are found, and what a master record without one gets.
constexpr int relate4blank = 105;     // the slave shows a blank record
constexpr int relate4skipRec = 106;   // the master record is left out
constexpr int relate4terminate = 107; // the move stops with r4terminate
constexpr int relate4exact = 108;     // the first slave record whose key is the master's value
constexpr int relate4scan = 109;      // every slave record whose key is the master's value

// Errors (negative).
constexpr int e4close = -10;
constexpr int e4create = -20;
constexpr int e4len = -30;
constexpr int e4lenSet = -40;
constexpr int e4lock = -50;
constexpr int e4open = -60;
constexpr int e4read = -70;
constexpr int e4remove = -80;
constexpr int e4rename = -90;
constexpr int e4seek = -100;
constexpr int e4unlock = -110;
constexpr int e4write = -120;
constexpr int e4data = -200;      // not a data file, or its header does not match its length
constexpr int e4fieldName = -210; // no column of that name, or a name given twice
constexpr int e4fieldType = -220; // a column type or width the engine does not keep
constexpr int e4recordLen = -230; // a record longer than a data file can hold
constexpr int e4append = -240;
constexpr int e4memo = -250; // a memo file or memo entry that is damaged
constexpr int e4readOnly = -260;
constexpr int e4index = -310;         // an index file that is damaged or does not fit its table
constexpr int e4tagName = -330;       // no tag of that name, or a tag name that is not allowed or given twice
constexpr int e4unique = -340;        // a duplicate key in a unique tag declared to fail with an error
constexpr int e4tagInfo = -350;       // a key longer than 240 bytes, or of a kind an index cannot hold
constexpr int e4expr = -400;          // an expression that cannot be parsed or names no column
constexpr int e4unrecFunction = -410; // a function that is neither built in nor a calculation
constexpr int e4unrecValue = -420;    // a name that is no column, or an alias of no open table
constexpr int e4typeSub = -430;       // an operand of the wrong type
constexpr int e4rightMissing = -440;  // a closing parenthesis missing
constexpr int e4argCount = -450;      // a function given the wrong arguments
constexpr int e4exprLimit = -460;     // an expression too long or nested too deeply
constexpr int e4relate = -470;        // a relation that cannot be set up (slave without a tag, a loop)
constexpr int e4info = -910;
constexpr int e4memory = -920;
constexpr int e4parm = -930; // a missing or out-of-range argument

// Column types as FIELD4INFO and f4type give them. On disk '7' is FoxPro's date-time 'T' and 'X'
// is a memo ('M') with the binary flag. Tables of other programs may also hold currency ('Y', read
// and written in ten-thousandths, text with four decimals); columns of other kinds are read as
// their bytes, and a table that has one is not written (e4fieldType).
constexpr int r4str = 'C';
constexpr int r4num = 'N';
constexpr int r4float = 'F';
constexpr int r4date = 'D';
constexpr int r4log = 'L';
constexpr int r4memo = 'M';
constexpr int r4memoBin = 'X';
constexpr int r4int = 'I';
constexpr int r4double = 'B';
constexpr int r4dateTime = '7';

// Column attributes kept by this engine in reserved descriptor bytes.
constexpr int r4autoIncrement = 195; // 'B' column numbered on every append from a 64-bit next value
constexpr int r4autoTimestamp = 200; // '7' column set to the current time (UTC) on every append and write

// Access modes (what other openers may do while a table is open).
constexpr int OPEN4DENY_NONE = 0;
constexpr int OPEN4DENY_RW = 1;
constexpr int OPEN4DENY_WRITE = 2;

// One column of d4create and d4fieldsAdd. Lists end with an entry whose name is null.
struct FIELD4INFO {
    const char* name;
    int type;           // r4str, r4int, r4double, r4dateTime, r4memo, r4memoBin, r4log, r4num, r4date
    unsigned len;       // width in bytes; I, B, '7' and memos have fixed widths whatever is declared
    unsigned dec;       // decimals of N and B columns
    unsigned attribute; // 0, r4autoIncrement or r4autoTimestamp
};

// One index tag of d4create and i4create. Lists end with an entry whose name is null. Names have
// at most 10 letters, digits or underscores; keys at most 240 bytes. unique: 0; r4unique (a
// duplicate key refuses the write with r4unique); r4uniqueContinue (the record is written, its key
// stays out of the tag); e4unique (refused with that error); any other value takes the instance's
// errDefaultUnique (so does every unique tag of an index file that is opened, the file keeping
// only whether a tag is unique). descending: non-zero to read the tag from the highest key down.
struct TAG4INFO {
    const char* name;
    const char* expression;
    const char* filter; // null or empty: every record
    int unique;
    int descending;
};

// An engine instance. The caller owns the object; code4init makes it usable and code4initUndo
// closes everything it opened. The settings are read whenever a call needs them.
class CODE4 {
public:
    CODE4();
    ~CODE4();
    CODE4(const CODE4&) = delete;
    CODE4& operator=(const CODE4&) = delete;

    int autoOpen = 1;                // open the production index with the table
    int accessMode = OPEN4DENY_NONE; // sharing asked for by d4open
    int readOnly = 0;                // d4open opens for reading only
    int safety = 1;                  // d4create refuses to overwrite existing files
    int errOpen = 1;                 // 0: a file that cannot be opened answers r4noOpen quietly
    int createTemp = 0;              // d4create makes a table whose files are removed on close
    int memSizeMemo = 512;           // memo block size of new memo files (64 or 512 in use)
    int codePage = 3;                // code-page byte of new data files (3: Windows ANSI)
    int compatibility = 30;          // table-format level of new data files
    int errDefaultUnique = r4uniqueContinue;
    int lockAttempts = -1;  // tries of a lock before r4locked, 100 ms apart; -1 or 0: wait until free
    int lockEnforce = 0;    // 1: a record is changed only while locked (e4lock otherwise)
    int optimize = -1;      // read buffering of tables opened later: -1 exclusive ones, 0 none, 1 all
    int optimizeWrite = -1; // write buffering, the same way
    long memStartMax = 0;   // memory for buffering, in bytes (0: the engine's own limits)
    int errorCode = 0; // the last error (negative) or quiet open answer, until cleared
    // Called on the instance's thread with every error the instance records (not with quiet
    // answers): the code, an extra code (0) and the file concerned (or "") as the first
    // description; the second and third descriptions are null (error4text gives the engine's
    // text for the code).
    void (*errorHook)(CODE4* c4, int errorCode, long extraCode, const char* desc1, const char* desc2,
                      const char* desc3) = nullptr;

    xbase::EngineState* state() const { return state_.get(); }

private:
    std::unique_ptr<xbase::EngineState> state_;
    friend int code4init(CODE4*);
    friend int code4initUndo(CODE4*);
};

// A file opened through the engine's low-level calls (for repairs that work on the bytes of a
// table's files): opened for reading and writing, or reading only when the instance's readOnly is
// set, with the instance's access mode. The caller owns the object; file4close or the destructor
// closes it.
class FILE4 {
public:
    FILE4();
    ~FILE4();
    FILE4(const FILE4&) = delete;
    FILE4& operator=(const FILE4&) = delete;

private:
    std::unique_ptr<xbase::File> file_;
    friend int file4open(FILE4*, CODE4*, const char*, int);
    friend int file4close(FILE4*);
    friend long long file4len(FILE4*);
    friend int file4lenSet(FILE4*, long long);
    friend unsigned file4read(FILE4*, long long, void*, unsigned);
    friend int file4write(FILE4*, long long, const void*, unsigned);
};

// Engine instance.
int code4init(CODE4* c4);
int code4initUndo(CODE4* c4);
int code4closeAll(CODE4* c4);
int code4dateFormatSet(CODE4* c4, const char* format);
// Switches zlib compression of new memo files' entries on (1) or off (0); a memo file keeps the
// setting it was made with.
int code4memoCompress(CODE4* c4, int on);
// Locks. Another instance or process that holds a lock makes a lock answer r4locked once the
// instance's lockAttempts are spent. code4lock takes every lock queued by d4lockAddFile at once:
// all of them, or none (r4locked) with the queue kept until code4lockClear. d4unlock writes the
// table's pending changes and lets its locks go; code4unlock does so for every open table. An
// append locks the table's header by itself while it numbers and writes its record. A write takes
// its index's update lock; while the instance holds the shared side of any index (within a walk's
// visit) that lock is only tried, as often as lockAttempts says (once for an instance that waits
// until free), and a write refused there answers r4locked with its change still in the buffer.
int d4lock(DATA4* d4, long recNo);
int d4lockAddFile(DATA4* d4);
int code4lock(CODE4* c4);
int code4lockClear(CODE4* c4);
int code4unlock(CODE4* c4);

// Buffering. code4optStart switches on the buffering that the tables' settings (d4optimize,
// d4optimizeWrite: -1 exclusively opened tables, 0 off, 1 on) ask for; code4optSuspend writes
// everything buffered and switches it off. Buffers are used only where no other opener can write
// the table, so no instance reads what another has replaced: a table opened exclusively, or a
// shared table with d4optimizeWrite 1 while this instance holds it whole (code4lock), whose writes
// under that hold are one batch (its index's update lock held throughout: other instances' reads
// of the index wait for the batch's end, which also comes whenever this instance is about to wait
// for a lock another opener holds). Records and memos are written by
// every call that returns success (the appends within one d4gatherAppends, Gather.h, by that call); write buffering keeps the changed index pages in memory, with
// the index file marked as not matching its table until they are written, and writes the count
// with the first append of a batch, marked as behind (an open after a writer died takes in the
// whole records past it), until d4flush, d4unlock, code4unlock, code4optSuspend or d4close write
// them.
int code4optStart(CODE4* c4);
int code4optSuspend(CODE4* c4);
int d4optimize(DATA4* d4, int mode);
int d4optimizeWrite(DATA4* d4, int mode);

// A count per table file that grows with every write through this process and whenever the file
// was written by another process since it was last read.
long long d4changeCount(DATA4* d4);

int error4code(CODE4* c4);
int error4set(CODE4* c4, int code); // sets the error code, returns the one it replaces
const char* error4text(CODE4* c4, int code);

// Low-level files. file4open answers as d4open does for a file that cannot be opened (e4open, or
// r4noOpen quietly); the others answer e4read, e4write or e4len on failure.
int file4open(FILE4* file, CODE4* c4, const char* name, int doAlloc);
int file4close(FILE4* file);
long long file4len(FILE4* file);
int file4lenSet(FILE4* file, long long length);
unsigned file4read(FILE4* file, long long position, void* buffer, unsigned length); // the bytes read
int file4write(FILE4* file, long long position, const void* buffer, unsigned length);

// Tables. A name without an extension gets ".dbf"; the memo file has the same name with ".fpt".
// A production index left marked by a writer that died in the middle of a batch is made anew
// from the records when the opener can have the table to itself (no other opener, and not
// reading only); otherwise the open answers as for an index that cannot be used (e4index, or
// r4noOpen quietly), and the caller makes it anew. A record past the count that an append killed
// before its count left is not part of the table. An exclusive open removes the temporary files
// of a rewrite that was killed (putting back a memo file that went in without its data file).
// A dBase table with ".dbt" memos is refused (e4fieldType), whether or not reading only.
DATA4* d4open(CODE4* c4, const char* name);
// Creates the table and leaves it open. A null name, or createTemp set, makes a temporary table
// (in the temporary folder when unnamed) whose files are removed when it is closed.
DATA4* d4create(CODE4* c4, const char* name, const FIELD4INFO* fields, const TAG4INFO* tags = nullptr);
// Copies the open table (its records, deleted ones too, its memos and its production index, with
// its pending changes written first) to name and opens the copy on the same instance. The memo
// entries are written anew into the copy's memo file, compressed when the instance compresses new
// memo files (code4memoCompress). Other openers' writes wait while the files are read (r4locked
// when they hold a lock through every attempt). An existing file at name is replaced only when
// safety is off and no one has it open (e4create otherwise); the copy's files go in when whole.
DATA4* d4copyTable(DATA4* d4, const char* name);
// The column list of an open table as d4create takes it (ended by a null name); the names stay
// valid while the table is open and its columns unchanged. Makes a copy of a table's structure.
std::vector<FIELD4INFO> d4fieldInfo(DATA4* d4);
int d4close(DATA4* d4);
const char* d4alias(DATA4* d4);
CODE4* d4codeBase(DATA4* d4);

// Records, in the order of the selected tag (natural order when none is). Deleted records are
// visited unless a tag's filter leaves them out; d4deleted tells them apart. A skip from a record
// that is not in the selected tag (its change just took it out) goes on from where its key would
// be.
int d4top(DATA4* d4);
int d4bottom(DATA4* d4);
int d4skip(DATA4* d4, long n);
int d4go(DATA4* d4, long recNo);
int d4eof(DATA4* d4);
int d4bof(DATA4* d4);
long d4recNo(DATA4* d4); // 0 before the first move, d4recCount + 1 at the end
long d4recCount(DATA4* d4); // as the file has it now, with the appends of other openers

// A new record starts as a copy of the current buffer (with its memos when useMemoEntries is
// set, else with empty memos) and is added by d4append, which numbers and stamps it.
int d4appendStart(DATA4* d4, int useMemoEntries = 0);
int d4blank(DATA4* d4);
int d4append(DATA4* d4);
// Writes the buffer to record recNo (-1: the current record). A changed buffer is also written
// when the record pointer moves, on d4flush, d4unlock and d4close.
int d4write(DATA4* d4, long recNo = -1);
int d4delete(DATA4* d4);
int d4deleted(DATA4* d4);
int d4recall(DATA4* d4);
int d4flush(DATA4* d4);
int d4unlock(DATA4* d4);

// Seeks through the selected tag (the first tag when none is selected): 0 found, r4after (on the
// record with the next key in the tag's order), r4eof (at the end). A character key shorter than
// the tag's matches the keys that begin with it; on a numeric tag the text is a decimal number, on
// a date tag "YYYYMMDD", on a date-time tag "YYYYMMDDhh:mm:ss.mmm" (the time optional). The Next
// forms start from the current record when it holds the key and go on to the next record with it
// (r4after, on the following record, when there is none).
int d4seek(DATA4* d4, const char* key);
int d4seekN(DATA4* d4, const char* key, int len);
int d4seekDouble(DATA4* d4, double key);
int d4seekNext(DATA4* d4, const char* key);
int d4seekNextN(DATA4* d4, const char* key, int len);
int d4seekNextDouble(DATA4* d4, double key);

// Tags of the production index (the ".cdx" file of the table's name, opened with the table when
// the instance's autoOpen is set). d4tagNext(d4, null) gives the first tag; tags come in the order
// declared. A tag object lives until its index is closed or replaced (by i4create), or until a
// change of columns removes a column that it reads; d4reindex, d4pack and the other rewrites keep
// it.
TAG4* d4tag(DATA4* d4, const char* name); // null (and e4tagName) when there is no such tag
TAG4* d4tagNext(DATA4* d4, TAG4* tag);
TAG4* d4tagSelected(DATA4* d4);
int d4tagSelect(DATA4* d4, TAG4* tag); // null: natural order
const char* t4alias(TAG4* tag);
const char* t4expr(TAG4* tag);
const char* t4filter(TAG4* tag); // "" without a filter
int t4unique(TAG4* tag);
// Sets how the tag answers a duplicate key from now on, while its index stays open: r4unique,
// r4uniqueContinue or e4unique on a tag the file keeps as unique; 0 (the only code it takes) on
// any other. e4parm for another code, or for 0 on a unique tag (its file promises other readers
// one record per key).
int t4uniqueSet(TAG4* tag, int unique);
// Looks a key up in the tag alone: 0, r4after or r4eof as d4seek answers, and neither the table's
// record nor its selected tag moves.
int t4seek(TAG4* tag, const char* key);
int t4seekN(TAG4* tag, const char* key, int len);
int t4seekDouble(TAG4* tag, double key);
// Looks many numeric keys up in the tag alone, as t4seekDouble each, under one hold of the
// index: found[i] is 1 when keys[i] is there, else 0. A failure of the index is the result.
int t4seekDoubles(TAG4* tag, const double* keys, int n, char* found);

// The production index: null when the table has none. i4create makes a new one with these tags
// for the open table (name: null or the table's own name), built from the records, replacing the
// index the table had; an existing index file is overwritten only when safety is off or the table
// already uses it. i4reindex and d4reindex write the whole index again from the records.
INDEX4* d4index(DATA4* d4, const char* name);
INDEX4* i4create(DATA4* d4, const char* name, const TAG4INFO* tags);
int i4reindex(INDEX4* index);
int d4reindex(DATA4* d4);
// The tag list of an index as i4create takes it (ended by a null name); the texts stay valid
// while the index is open and unchanged.
std::vector<TAG4INFO> i4tagInfo(INDEX4* index);
// Adds tags to an index (rebuilding it with the old and new tags).
int i4tagAdd(INDEX4* index, const TAG4INFO* tags);

// Whole-table rewrites: each goes to a temporary file in the table's folder that replaces the
// original only when complete; the production index is rebuilt afterwards. Each needs the table
// to itself (r4locked while another opener has it open) and keeps every other opener out from
// then until its new files are in place; it takes in what other openers appended before.
int d4pack(DATA4* d4);                        // removes the deleted records
int d4zap(DATA4* d4, long first, long last);   // removes records first .. last (those there are)
int d4memoCompress(DATA4* d4);                // drops memo blocks that no record uses
// Adds or removes columns keeping every other value and memo. Column objects of the remaining
// columns stay valid; those of removed columns end.
int d4fieldsAdd(DATA4* d4, int n, const FIELD4INFO* fields);
int d4fieldsRemove(DATA4* d4, int n, const char* const* names);

// Automatic numbering and time stamping of this handle (both on when a table opens).
std::int64_t d4autoIncrementNext(DATA4* d4); // the number the next append gets; 0 without such a column
int d4autoIncrementSet(DATA4* d4, std::int64_t next);
int d4autoIncrementEnable(DATA4* d4, int on);
int d4timeStampEnable(DATA4* d4, int on);

// Columns, by name (any ASCII case) or by number from 1; memos are counted too.
int d4numFields(DATA4* d4);
FIELD4* d4field(DATA4* d4, const char* name);
FIELD4* d4fieldJ(DATA4* d4, int j);

// Column values of the current record buffer. Text forms: C as stored (padded to the width), I
// in decimal, B with its decimals, '7' as "YYYYMMDDhh:mm:ss.mmm" (empty when blank), memos their
// contents. f4str's text stays valid until the next call on the same column.
int f4assign(FIELD4* f, const char* text);
int f4assignN(FIELD4* f, const char* data, unsigned len);
int f4assignChar(FIELD4* f, int ch);
int f4assignInt(FIELD4* f, int value);
int f4assignLong(FIELD4* f, long value);
int f4assignDouble(FIELD4* f, double value);
int f4assignField(FIELD4* to, const FIELD4* from);
int f4blank(FIELD4* f);
const char* f4str(FIELD4* f);
// 1 when the column of the current record is null (tables of other programs whose columns may be
// null: the column then reads blank); any value assigned to it makes it not null. A blank record
// (d4blank) has every such column null, as the family blanks records.
int f4null(FIELD4* f);
// The column's f4len bytes in the record buffer as the file stores them (a date-time's day number
// and milliseconds, little-endian; a memo column's block number). Valid while the table is open
// and its columns unchanged; writing through it does not mark the record changed.
const char* f4ptr(FIELD4* f);
unsigned f4ncpy(FIELD4* f, char* buffer, unsigned size); // at most size - 1 bytes and a terminator
long f4long(FIELD4* f);
double f4double(FIELD4* f);
int f4int(FIELD4* f);
unsigned f4len(FIELD4* f);
int f4type(FIELD4* f);
int f4decimals(FIELD4* f);
const char* f4name(FIELD4* f);
DATA4* f4data(FIELD4* f);

// Memo columns. On a column that is not a memo the memo calls act as the plain ones.
int f4memoAssign(FIELD4* f, const char* text);
int f4memoAssignN(FIELD4* f, const char* data, unsigned len);
const char* f4memoStr(FIELD4* f); // the contents with a terminator added
const char* f4memoPtr(FIELD4* f);
unsigned f4memoLen(FIELD4* f);
unsigned f4memoNcpy(FIELD4* f, char* buffer, unsigned size);

// Expressions on an open table (see Expr.h for what they may hold). expr4parse answers null and
// sets errorCode to the e4... code when the text is refused; expr4errorText then tells why and
// where. The evaluation calls read the current records of the tables named.
EXPR4* expr4parse(DATA4* d4, const char* text);
void expr4free(EXPR4* expr);
const char* expr4errorText(CODE4* c4); // "" when the last parse succeeded
int expr4type(EXPR4* expr);            // r4str, r4num, r4date, r4dateTime or r4log
int expr4len(EXPR4* expr);             // the width of a character result
int expr4true(EXPR4* expr);            // 1 or 0; e4typeSub for an expression that is not logical
double expr4double(EXPR4* expr);
const char* expr4str(EXPR4* expr); // the text (or the number as text); valid until the next call
// Registers the expression as a calculation callable as NAME() in expressions parsed later on the
// same instance; the instance takes the expression over (also on failure). A name given again
// replaces the old calculation for later parses. Names: letters, digits and underscores, not
// those of the built-in functions.
int expr4calcCreate(CODE4* c4, EXPR4* expr, const char* name);
void expr4calcReset(CODE4* c4);

// Relations. relate4init makes a relation set whose top master is the table and answers it; each
// relate4createSlave relates a slave table through one of its tags to an expression on its master
// (slaves may have slaves). The walk visits composite records: each master record (in the order
// of its selected tag, natural order without one) with its slaves positioned, filtered by the
// query (over any table of the set) and ordered by the sort expression when one is set. The
// moves answer 0, r4eof, r4bof, r4terminate or an error. relate4free ends the set (closing its
// tables when closeFiles is set).
RELATE4* relate4init(DATA4* master);
RELATE4* relate4createSlave(RELATE4* master, DATA4* slave, const char* masterExpr, TAG4* slaveTag);
int relate4type(RELATE4* relate, int type);              // relate4exact (default) or relate4scan
int relate4errorAction(RELATE4* relate, int action);     // relate4blank (default), relate4skipRec, relate4terminate
int relate4querySet(RELATE4* relate, const char* query); // null or "": every record
int relate4sortSet(RELATE4* relate, const char* sort);   // null or "": the master's order
int relate4retain(RELATE4* relate, int retain);
int relate4optimizeable(RELATE4* relate); // 1 when the query is answered from an index
int relate4top(RELATE4* relate);
int relate4bottom(RELATE4* relate);
int relate4skip(RELATE4* relate, long n);
int relate4skipMaster(RELATE4* relate, long n); // to the n-th next (or earlier) master record
long relate4count(RELATE4* relate);             // composite records, or a negative error
// Positions this relate's slaves (and theirs) for its table's current record.
int relate4doOne(RELATE4* relate);
int relate4free(RELATE4* relate, int closeFiles = 0);

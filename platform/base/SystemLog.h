#pragma once
// The system log in place of the Windows event log: one error entry under an event source.

// Writes text as one error entry of the system log (syslog, facility user) with source as
// its identity. Usable from any thread.
void ReportSystemEvent(const char* source, const char* text);

// Where ReportSystemEvent writes instead of the system log, so that tests can read what a
// component reported without filling the machine's log; null restores the system log.
// Answers the sink that was in place. Usable from any thread.
using SystemEventSink = void (*)(const char* source, const char* text);
SystemEventSink SetSystemEventSink(SystemEventSink sink);

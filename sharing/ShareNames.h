#pragma once
// The names the main program shares with the photo-sharing server and its monitor: the service,
// the autostart entries, the named events the server holds while it starts, runs and stops, and
// the stop sockets each program answers, and the record in which the server says why it did not
// start.

constexpr const char* kShareServiceName = "Lumvex Share";
constexpr const char* kShareAutostartName = "Lumvex Share";
constexpr const char* kMonitorAutostartName = "Lumvex Share Monitor";

constexpr const char* kShareRunningEvent = "Lumvex Share App Running Event 1.0/2004";
constexpr const char* kShareStartingEvent = "Lumvex Share App Starting Event 1.0/2004";
constexpr const char* kShareStoppingEvent = "Lumvex Share App Stopping Event 1.0/2004";
constexpr const char* kShareStopName = "Lumvex Share App Stop Msg 1.0/2004";
constexpr const char* kMonitorStopName = "Lumvex Share Monitor App Stop Msg 1.0/2004";
constexpr const char* kShareStartErrorName = "Lumvex Share Start Error";

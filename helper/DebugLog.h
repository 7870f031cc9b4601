#pragma once

#include "helper/UTF8File.h"

#include <sstream>

// The one diagnostic channel: messages go into a wide stream and, when the
// log is on, are appended to "BramoDebugFile-<seconds>.txt" in the user's
// home, flushed at once. Nothing is ever written to a console.
class DebugLog {
public:
    static DebugLog* getInstance();

    void setEnabled(bool on);
    bool isEnabled() const { return enabled; }

    // Appends the stream's text (up to a NUL) to the file when logging is
    // on, then empties the stream in every case.
    void endMessage();

    const FilePath& getFilePath() const { return file.getFilePath(); }

    DebugLog(const DebugLog&) = delete;
    DebugLog& operator=(const DebugLog&) = delete;

private:
    DebugLog();
    ~DebugLog() = default;

    UTF8File file;

public:
    std::wostringstream stream;

private:
    bool enabled = false;
    // Set while the log writes its own file: messages that the file's own
    // opening raises are dropped rather than fed back into the same file.
    bool writingOwnFile = false;
};

// The logging idiom: the message, a line end, ten TABs and the source
// position in brackets, two line ends. Usage:
//   DEBUG_LOG(L"FilePath: Could not open " << path.getPath());
#define DEBUG_LOG(message)                                                                         \
    do {                                                                                           \
        DebugLog* debugLog_ = DebugLog::getInstance();                                             \
        debugLog_->stream << message << L'\n' << L"\t\t\t\t\t\t\t\t\t\t(" << __FILE__              \
                          << L"  line:" << __LINE__ << L")\n\n";                                   \
        debugLog_->endMessage();                                                                   \
    } while (false)

#include "helper/DebugLog.h"

#include "helper/Platform.h"

DebugLog* DebugLog::getInstance() {
    static DebugLog instance;
    return &instance;
}

DebugLog::DebugLog() {
    // Without a home folder the path stays empty, so the first write fails
    // quietly instead of putting the file into the file-system root.
    FilePath home = FilePath::getHomeFolder();
    if (!home.getPath().empty()) {
        file.setFilePath(home.join(L"BramoDebugFile-" +
                                   std::to_wstring(Platform::secondsSinceEpoch()) + L".txt"));
    }
}

void DebugLog::setEnabled(bool on) {
    enabled = on;
}

void DebugLog::endMessage() {
    if (writingOwnFile) {
        // A message raised while the log opens or writes its own file.
        stream.str(std::wstring());
        stream.clear();
        return;
    }
    std::wstring text;
    if (enabled && !file.hasFailed()) {
        text = stream.str();
        std::size_t nul = text.find(L'\0');
        if (nul != std::wstring::npos)
            text.resize(nul);
    }
    stream.str(std::wstring());
    stream.clear();
    if (!text.empty()) {
        writingOwnFile = true;
        file.write(text, true);
        writingOwnFile = false;
    }
}

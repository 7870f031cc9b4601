/*
 * LogWatch turns the debug log on and records the log file's byte length. text rereads the whole
 * file on every call and returns only the bytes past that mark, or nothing when the file is no
 * longer than it was. contains and count search that tail; count resumes after each match, so
 * overlapping occurrences count once.
 */
#include "tests/common/TestLog.h"

#include "helper/DebugLog.h"
#include "tests/common/TestFiles.h"

LogWatch::LogWatch() {
    DebugLog::getInstance()->setEnabled(true);
    start = TestFiles::readBytes(logPath()).size();
}

std::string LogWatch::logPath() {
    return DebugLog::getInstance()->getFilePath().getUTF8Path();
}

std::string LogWatch::text() const {
    std::string all = TestFiles::readBytes(logPath());
    return all.size() > start ? all.substr(start) : std::string();
}

bool LogWatch::contains(const std::string& fragment) const {
    return text().find(fragment) != std::string::npos;
}

int LogWatch::count(const std::string& fragment) const {
    std::string all = text();
    int n = 0;
    for (std::size_t at = all.find(fragment); at != std::string::npos;
         at = all.find(fragment, at + fragment.size()))
        ++n;
    return n;
}

/*
 * Reads back the debug log written since construction: the constructor enables logging and marks
 * the file's current size, text() rereads the file and returns the bytes past that mark, and
 * count() counts matches in them.
 */
#include "tests/audio/LogCapture.h"

#include "helper/DebugLog.h"
#include "tests/common/TestFiles.h"

namespace {

std::string logBytes() {
    const std::string& path = DebugLog::getInstance()->getFilePath().getUTF8Path();
    return TestFiles::exists(path) ? TestFiles::readBytes(path) : std::string();
}

} // namespace

LogCapture::LogCapture() {
    DebugLog::getInstance()->setEnabled(true);
    start = logBytes().size();
}

std::string LogCapture::text() const {
    std::string all = logBytes();
    return start < all.size() ? all.substr(start) : std::string();
}

int LogCapture::count(const std::string& needle) const {
    std::string all = text();
    int found = 0;
    // Non-overlapping: the search resumes after each match, so "aa" in "aaa" counts once.
    for (std::size_t at = all.find(needle); at != std::string::npos;
         at = all.find(needle, at + needle.size()))
        ++found;
    return found;
}

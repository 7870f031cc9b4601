#pragma once

#include "helper/DebugLog.h"
#include "tests/common/TestFiles.h"

#include <string>

// Switches the debug log on and reads back what was written since the
// capture began (UTF-8, as in the file).
class LogCapture {
public:
    LogCapture() {
        DebugLog::getInstance()->setEnabled(true);
        start = TestFiles::readBytes(path()).size();
    }

    std::string text() const {
        const std::string all = TestFiles::readBytes(path());
        return all.size() > start ? all.substr(start) : std::string();
    }

    bool contains(const std::string& line) const { return text().find(line) != std::string::npos; }

    int count(const std::string& line) const {
        const std::string all = text();
        int found = 0;
        for (std::size_t at = all.find(line); at != std::string::npos;
             at = all.find(line, at + line.size()))
            ++found;
        return found;
    }

private:
    static std::string path() { return DebugLog::getInstance()->getFilePath().getUTF8Path(); }

    std::size_t start = 0;
};

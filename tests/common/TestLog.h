#pragma once

#include <string>

// Reads back what the debug log writes. A LogWatch switches the log on and
// remembers how long its file was; text() is what was appended since, as
// the UTF-8 bytes on disk (CR LF line ends included).
class LogWatch {
public:
    LogWatch();

    std::string text() const;
    bool contains(const std::string& fragment) const;
    // How many times fragment was written since the watch began.
    int count(const std::string& fragment) const;

    static std::string logPath();

private:
    std::size_t start;
};

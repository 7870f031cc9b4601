#pragma once

#include <string>

// Switches the debug log on and hands back what was logged since it was
// made, as UTF-8.
class LogCapture {
public:
    LogCapture();
    std::string text() const;
    // How many times the text occurs in what was logged.
    int count(const std::string& needle) const;

private:
    std::size_t start = 0;
};

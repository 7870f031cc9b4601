#pragma once

#include "helper/FilePath.h"

#include <fstream>
#include <string>

// A UTF-8 text file, written from its start or read line by line from its
// start, never both. On disk it begins with the byte-order mark EF BB BF and
// its lines end CR LF; callers write and read lines ending LF alone.
class UTF8File {
public:
    UTF8File() = default;
    explicit UTF8File(const FilePath& path);
    ~UTF8File();

    UTF8File(const UTF8File&) = delete;
    UTF8File& operator=(const UTF8File&) = delete;

    void setFilePath(const FilePath& path);
    const FilePath& getFilePath() const { return filePath; }

    // The first write creates (or truncates) the file and writes the mark.
    void write(const std::wstring& text, bool flush = false);

    // Delivers the next line without its line end. Returns true when the
    // read reached the end of the file or failed; the line delivered with
    // true may still hold the text of a last line that had no line end.
    bool readLine(std::wstring& line);

    bool hasFailed() const { return failed; }

    static void wstringToChar(const std::wstring& in, std::string& out, bool quiet = false);
    static void charToWstring(const std::string& in, std::wstring& out);

    static constexpr int maxLineBytes = 16383;

private:
    void initStream(bool forReading);
    void checkParentDir();

    FilePath filePath;
    std::fstream stream;
    bool failed = false;
};

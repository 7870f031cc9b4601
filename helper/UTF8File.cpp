#include "helper/UTF8File.h"

#include "helper/DebugLog.h"
#include "helper/Platform.h"

#include <cstring>

namespace {
const char byteOrderMark[3] = {'\xEF', '\xBB', '\xBF'};
}

UTF8File::UTF8File(const FilePath& path) : filePath(path) {}

UTF8File::~UTF8File() {
    if (stream.is_open())
        stream.close();
}

void UTF8File::setFilePath(const FilePath& path) {
    if (!filePath.getPath().empty()) {
        DEBUG_LOG(L"UTF8File::setFilePath(): filePath is not empty. Are you sure you haven't "
                  L"already started writing to a file?");
    }
    filePath = path;
}

void UTF8File::write(const std::wstring& text, bool flush) {
    if (!stream.is_open())
        initStream(false);
    if (failed || !stream.is_open())
        return;
    std::string bytes;
    wstringToChar(text, bytes);
    if (text.empty())
        return;
    // Text mode: every LF the caller writes reaches the disk as CR LF.
    std::string onDisk;
    onDisk.reserve(bytes.size() + 8);
    for (char c : bytes) {
        if (c == '\n')
            onDisk.push_back('\r');
        onDisk.push_back(c);
    }
    stream.write(onDisk.data(), static_cast<std::streamsize>(onDisk.size()));
    if (flush)
        stream.flush();
}

bool UTF8File::readLine(std::wstring& line) {
    line.clear();
    if (!stream.is_open())
        initStream(true);
    if (failed || !stream.is_open())
        return true;
    // Room for the line's text, the CR of its line end and the NUL: the
    // limit counts the text alone, as a text-mode read would see it.
    char buffer[maxLineBytes + 2];
    buffer[0] = '\0';
    stream.getline(buffer, sizeof buffer);
    std::size_t stored = static_cast<std::size_t>(stream.gcount());
    // The LF was found (and counted by gcount) when the stream went on.
    bool lineEndTaken = !stream.eof() && !stream.fail();
    if (lineEndTaken) {
        --stored;
        if (stored > 0 && buffer[stored - 1] == '\r')
            --stored;
    }
    bool atEnd = !lineEndTaken;
    if (stored > static_cast<std::size_t>(maxLineBytes)) {
        // A longer line is cut, and the reading ends there.
        stored = maxLineBytes;
        atEnd = true;
    }
    charToWstring(std::string(buffer, stored), line);
    return atEnd;
}

void UTF8File::wstringToChar(const std::wstring& in, std::string& out, bool quiet) {
    if (in.empty()) {
        if (!quiet)
            DEBUG_LOG(L"UTF8File: wstringToChar(); string is empty");
        return;
    }
    out = Platform::wideToUtf8(in);
}

void UTF8File::charToWstring(const std::string& in, std::wstring& out) {
    std::size_t length = in.find('\0');
    if (length == std::string::npos)
        length = in.size();
    out = Platform::utf8ToWide(in.data(), length);
}

void UTF8File::initStream(bool forReading) {
    if (failed)
        return;
    checkParentDir();
    const std::string& path = filePath.getUTF8Path();
    if (path.empty()) {
        failed = true;
        DEBUG_LOG(L"UTF8File: initStream(), filePath is empty");
        return;
    }
    if (forReading) {
        stream.open(path, std::ios::in | std::ios::binary);
        if (stream.is_open()) {
            char mark[3] = {0, 0, 0};
            stream.read(mark, 3);
            if (stream.gcount() != 3 || std::memcmp(mark, byteOrderMark, 3) != 0) {
                // No mark (or a file shorter than one): read from the start.
                stream.clear();
                stream.seekg(0);
            }
        }
    } else {
        stream.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
        if (stream.is_open())
            stream.write(byteOrderMark, 3);
    }
    if (!stream.is_open() || stream.fail()) {
        failed = true;
        if (stream.is_open())
            stream.close();
        DEBUG_LOG(L"UTF8File: Could not open file: " << filePath.getPath());
    }
}

void UTF8File::checkParentDir() {
    FilePath parent = filePath.getParent();
    if (parent.exists())
        return;
    DEBUG_LOG(L"UTF8File: !filePath.getParent().exists()");
    if (parent.createDirectory()) {
        DEBUG_LOG(L"UTF8File: Created parent dir: " << parent.getPath());
    } else {
        DEBUG_LOG(L"UTF8File: checkParentDir() could not create parent dir: " << parent.getPath());
    }
}

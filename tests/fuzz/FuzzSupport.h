#pragma once

#include "helper/FilePath.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

// What every fuzz target shares: a private home for the process, the input
// as a file, and checks that end the run with a report.
namespace FuzzSupport {

// Points HOME and XDG_CONFIG_HOME at a fresh temporary folder (removed at a
// normal exit) before anything of the project runs, and switches the debug
// log on so that its code runs as in a "--debug" start. The log file in that
// home is a link to /dev/null: a long run logs millions of lines, and none of
// them may fill the disk. Safe to call more than once.
void setUpProcess();

const std::string& home();
// home + "/.config", and the game's folder in it (both made).
std::string configFolder();
std::string appFolder();

// The process's one scratch file of that name in its home, for targets that
// hand the input to a reader of files.
std::string scratchPath(const std::string& fileName);

// The FilePath of a path in UTF-8.
FilePath filePath(const std::string& path);

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size);
void writeFile(const std::string& path, const std::string& bytes);
// Empty when the file cannot be read.
std::string readFile(const std::string& path);
bool fileExists(const std::string& path);
void removeFile(const std::string& path);

// Takes structured values off the front of an input; past its end every
// value is zero, so any input is a valid one.
class ByteReader {
public:
    ByteReader(const std::uint8_t* data, std::size_t size) : data(data), size(size) {}

    std::uint8_t takeByte() { return offset < size ? data[offset++] : 0; }
    // A value of -2048 to 2048 in steps of 1/16, or one of the three
    // non-finite floats: metrics and widths as a damaged font or a caller's
    // arithmetic might give them.
    float takeFloat();
    std::size_t remaining() const { return size - offset; }
    const std::uint8_t* rest() const { return data + offset; }

private:
    const std::uint8_t* data;
    std::size_t size;
    std::size_t offset = 0;
};

[[noreturn]] void fail(const char* file, int line, const char* condition, const std::string& why);

} // namespace FuzzSupport

// A property the target checks; a broken one aborts, which libFuzzer reports
// as a crash and saves the input.
#define FUZZ_CHECK(condition, why)                                                                 \
    do {                                                                                           \
        if (!(condition))                                                                          \
            FuzzSupport::fail(__FILE__, __LINE__, #condition, (why));                              \
    } while (false)

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

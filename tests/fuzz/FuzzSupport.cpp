/*
 * Implements the helpers that the fuzz targets share. setUpProcess runs its work once per process.
 * It makes a temporary home, points HOME and XDG_CONFIG_HOME at it and schedules its removal at
 * exit. It then checks that the debug log lies inside that home, links the log to /dev/null and
 * makes the config and game folders. The path helpers build on homeFolder, so they give usable
 * paths only after that call. Writes and failed checks end the process with a report, and
 * ByteReader::takeFloat turns two input bytes into a float.
 */
#include "tests/fuzz/FuzzSupport.h"

#include "helper/DebugLog.h"
#include "helper/Platform.h"

#include <fstream>
#include <ftw.h>
#include <limits>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace FuzzSupport {

namespace {

// Stays empty until setUpProcess succeeds; being empty is also what the once-only guard and
// removeHome test.
std::string homeFolder;

// Returning 0 keeps nftw walking even when one remove fails.
int removeEntry(const char* path, const struct stat*, int, struct FTW*) {
    // FTW_PHYS below: a link (the log's) goes, never what it points at.
    ::remove(path);
    return 0;
}

void removeHome() {
    // FTW_DEPTH visits a folder's contents before the folder, so each folder is already empty when
    // remove reaches it.
    if (!homeFolder.empty())
        nftw(homeFolder.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void makeFolder(const std::string& path) {
    // Mode 0700 limits the folder to the user; the error for a folder that already exists is
    // ignored.
    mkdir(path.c_str(), 0700);
}

} // namespace

void setUpProcess() {
    if (!homeFolder.empty())
        return;
    const char* tmp = std::getenv("TMPDIR");
    // A TMPDIR that is unset or not absolute falls back to /tmp; mkdtemp fills in the six X's in
    // place, so pattern must be writable.
    std::string pattern =
        std::string(tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp") + "/selvar-fuzz-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "fuzz: cannot make a temporary home from %s\n", pattern.c_str());
        std::abort();
    }
    homeFolder = pattern;
    setenv("HOME", homeFolder.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (homeFolder + "/.config").c_str(), 1);
    // atexit handlers run only on a normal exit, so a run ended by fail() leaves the folder
    // behind.
    std::atexit(removeHome);

    // The log takes its file name from the home when it is first used; a log
    // made before this point would write into the real home.
    DebugLog* log = DebugLog::getInstance();
    const std::string& logPath = log->getFilePath().getUTF8Path();
    // Comparing against home + "/" keeps a sibling folder whose name merely starts with the home's
    // name from passing.
    if (logPath.compare(0, homeFolder.size() + 1, homeFolder + "/") != 0) {
        std::fprintf(stderr, "fuzz: the debug log was set up outside the temporary home: %s\n",
                     logPath.c_str());
        std::abort();
    }
    // symlink refuses a path that already exists, so this aborts if the log file was already
    // created.
    if (symlink("/dev/null", logPath.c_str()) != 0) {
        std::fprintf(stderr, "fuzz: cannot link the debug log %s to /dev/null\n", logPath.c_str());
        std::abort();
    }
    // Enabled only after the link exists, so the first write already goes to /dev/null.
    log->setEnabled(true);
    makeFolder(configFolder());
    makeFolder(appFolder());
}

const std::string& home() {
    return homeFolder;
}

std::string configFolder() {
    return homeFolder + "/.config";
}

std::string appFolder() {
    return configFolder() + "/Selvar";
}

std::string scratchPath(const std::string& fileName) {
    return homeFolder + "/" + fileName;
}

FilePath filePath(const std::string& path) {
    return FilePath(Platform::utf8ToWide(path.data(), path.size()));
}

void writeFile(const std::string& path, const std::uint8_t* data, std::size_t size) {
    // trunc drops any earlier contents; with a size of 0 the file is left empty.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (size > 0)
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    out.close();
    // Checked after close, so a failed flush also aborts.
    if (!out) {
        std::fprintf(stderr, "fuzz: cannot write %s\n", path.c_str());
        std::abort();
    }
}

void writeFile(const std::string& path, const std::string& bytes) {
    writeFile(path, reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    // A file that could not be opened yields no characters, so the result is empty.
    bytes << in.rdbuf();
    return bytes.str();
}

bool fileExists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

void removeFile(const std::string& path) {
    ::remove(path.c_str());
}

float ByteReader::takeFloat() {
    const int high = takeByte();
    const int low = takeByte();
    // The bytes are read big-endian as a signed 16-bit value: 0x00 0x30 is 48, giving 3.0, and
    // 0xFF 0xF0 is -16, giving -1.0.
    const int value = static_cast<std::int16_t>(static_cast<std::uint16_t>(high << 8 | low));
    if (value == -32768)
        return std::numeric_limits<float>::quiet_NaN();
    if (value == 32767)
        return std::numeric_limits<float>::infinity();
    if (value == -32767)
        return -std::numeric_limits<float>::infinity();
    // Any other code gives a finite value in steps of 1/16, from -32766/16 to 32766/16.
    return static_cast<float>(value) / 16.0f;
}

void fail(const char* file, int line, const char* condition, const std::string& why) {
    std::fprintf(stderr, "\n%s:%d: fuzz check failed: %s\n  %s\n", file, line, condition,
                 why.c_str());
    // Reports to stderr, then aborts.
    std::abort();
}

} // namespace FuzzSupport

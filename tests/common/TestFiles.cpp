/*
 * Gives tests byte-exact file reads and writes, stat checks, sorted folder listings, temporary
 * folders and depth-first removal, all on plain POSIX calls that report no errors. ScopedEnv
 * records a variable's earlier value when it is built and restores or unsets it when destroyed.
 * FreshHome makes a temporary folder and points HOME and XDG_CONFIG_HOME into it through two
 * ScopedEnv members. Its destructor body removes the tree first, and then the members restore the
 * two variables in reverse order of declaration.
 */
#include "tests/common/TestFiles.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <dirent.h>
#include <fstream>
#include <ftw.h>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace TestFiles {

// An unset or empty TMPDIR falls back to /tmp. mkdtemp rewrites the six X in place, so it is given
// a writable copy of the pattern; a failure returns the empty string, which TestMain checks
// through FreshHome::home.
std::string makeTempFolder(const std::string& hint) {
    const char* base = std::getenv("TMPDIR");
    std::string pattern =
        std::string(base && *base ? base : "/tmp") + "/selvar-" + hint + "-XXXXXX";
    std::string buffer(pattern);
    char* made = mkdtemp(&buffer[0]);
    return made ? std::string(made) : std::string();
}

// A file that cannot be opened reads as the empty string, so callers cannot tell it from an empty
// file.
std::string readBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void writeBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

bool exists(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0;
}

bool isFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Errors such as an existing folder or a missing parent are ignored, so a parent must be made
// first, as makeAppFolder does.
void makeFolder(const std::string& path) {
    mkdir(path.c_str(), 0755);
}

void removeTree(const std::string& path) {
    // Keeps an empty path or the root from being walked and emptied.
    if (path.empty() || path == "/")
        return;
    // Depth first, so each folder is empty when its turn comes; links are
    // removed, never followed. An entry that cannot go is passed over.
    auto removeEntry = [](const char* entry, const struct stat*, int, struct FTW*) {
        std::remove(entry);
        return 0;
    };
    // 16 is how many folder handles nftw may hold open at once, not a limit on depth.
    nftw(path.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
}

std::string testHome() {
    const char* home = std::getenv("HOME");
    return home ? home : "";
}

std::vector<std::string> listFolder(const std::string& path) {
    std::vector<std::string> names;
    if (DIR* dir = opendir(path.c_str())) {
        while (dirent* entry = readdir(dir)) {
            std::string name = entry->d_name;
            if (name != "." && name != "..")
                names.push_back(name);
        }
        closedir(dir);
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The old value is copied before setenv, which may invalidate the pointer that getenv returned.
ScopedEnv::ScopedEnv(const std::string& variable, const char* value) : name(variable) {
    const char* old = std::getenv(name.c_str());
    hadValue = old != nullptr;
    if (hadValue)
        oldValue = old;
    if (value != nullptr)
        setenv(name.c_str(), value, 1);
    else
        unsetenv(name.c_str());
}

ScopedEnv::~ScopedEnv() {
    if (hadValue)
        setenv(name.c_str(), oldValue.c_str(), 1);
    else
        unsetenv(name.c_str());
}

// Members start in declaration order, so homeFolder is made before either ScopedEnv reads it.
FreshHome::FreshHome()
    : homeFolder(makeTempFolder("home")), homeEnv("HOME", homeFolder.c_str()),
      configEnv("XDG_CONFIG_HOME", (homeFolder + "/.config").c_str()) {}

void FreshHome::makeAppFolder() const {
    makeFolder(config());
    makeFolder(appFolder());
}

FreshHome::~FreshHome() {
    if (std::getenv("SELVAR_KEEP_TEST_HOME") == nullptr)
        removeTree(homeFolder);
}

} // namespace TestFiles

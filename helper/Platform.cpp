/*
 * Implements the Platform layer on POSIX calls, fontconfig and the C library. Text moves between
 * the wide strings above and the UTF-8 bytes the system takes through two converters that use no
 * locale. The file calls store errno in a per-thread variable when they fail, and lastErrorText
 * turns the latest value into text. It must therefore be asked on the same thread, before another
 * failing call replaces the value.
 */
#include "helper/Platform.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fontconfig/fontconfig.h>
#include <locale.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <unistd.h>
#include <wctype.h>

namespace Platform {

namespace {

constexpr char32_t replacementCharacter = 0xFFFD;

// errno of the last failed call, kept apart from errno itself so that the
// logging done between the failure and the report cannot change it.
thread_local int lastErrorNumber = 0;

// Writes one code point as 1 to 4 UTF-8 bytes; the callers have already ruled out surrogates and
// values above U+10FFFF. Example: U+00E9 is below 0x800 and gives 0xC3 0xA9.
void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (c >> 6)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (c >> 12)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (c >> 18)));
        out.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
}

// Null, an empty value and a relative value all count as unset.
bool isAbsoluteFolder(const char* path) {
    return path != nullptr && path[0] == '/';
}

std::wstring fromNarrow(const std::string& s) {
    return utf8ToWide(s.data(), s.size());
}

} // namespace

std::string wideToUtf8(const std::wstring& text) {
    std::string out;
    // Reserves one byte per character, the least each one needs.
    out.reserve(text.size());
    for (wchar_t w : text) {
        char32_t c = static_cast<char32_t>(w);
        if (c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
            c = replacementCharacter;
        appendUtf8(out, c);
    }
    return out;
}

std::wstring utf8ToWide(const char* text, std::size_t len) {
    std::wstring out;
    out.reserve(len);
    const unsigned char* s = reinterpret_cast<const unsigned char*>(text);
    std::size_t i = 0;
    while (i < len) {
        unsigned char lead = s[i];
        if (lead < 0x80) {
            out.push_back(static_cast<wchar_t>(lead));
            ++i;
            continue;
        }
        int extra;
        char32_t c;
        char32_t minimum;
        // Each lead range fixes the number of continuation bytes and the smallest value that
        // length may carry. E0 and F0 leads can still build overlong values, which the minimum
        // check below catches: E0 80 80 gives 0, below 0x800.
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            c = lead & 0x1F;
            minimum = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            c = lead & 0x0F;
            minimum = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            c = lead & 0x07;
            minimum = 0x10000;
        } else {
            // A stray continuation byte, an overlong two-byte lead (C0, C1)
            // or a lead beyond U+10FFFF (F5..FF).
            out.push_back(static_cast<wchar_t>(replacementCharacter));
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        int taken = 0;
        // Takes up to extra continuation bytes and stops at the first byte that is not one or at
        // len, so no read passes the end.
        while (taken < extra && j < len && (s[j] & 0xC0) == 0x80) {
            c = (c << 6) | (s[j] & 0x3F);
            ++j;
            ++taken;
        }
        if (taken < extra || c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
            // A truncated, overlong or out-of-range sequence is one
            // replacement character; a byte that broke it off is read again
            // as the start of the next character.
            out.push_back(static_cast<wchar_t>(replacementCharacter));
            i = j;
            continue;
        }
        out.push_back(static_cast<wchar_t>(c));
        i = j;
    }
    return out;
}

std::wstring homeFolder() {
    const char* home = std::getenv("HOME");
    if (isAbsoluteFolder(home))
        return fromNarrow(home);
    struct passwd entry;
    struct passwd* result = nullptr;
    // getpwuid_r stores the entry's strings in buffer, so pw_dir is read while buffer still lives.
    std::vector<char> buffer(16384);
    if (getpwuid_r(getuid(), &entry, buffer.data(), buffer.size(), &result) == 0 &&
        result != nullptr && isAbsoluteFolder(result->pw_dir))
        return fromNarrow(result->pw_dir);
    return std::wstring();
}

std::wstring appDataFolder() {
    std::string folder;
    const char* configHome = std::getenv("XDG_CONFIG_HOME");
    if (isAbsoluteFolder(configHome)) {
        folder = configHome;
    } else {
        std::wstring home = homeFolder();
        if (home.empty())
            return std::wstring();
        folder = wideToUtf8(home) + "/.config";
    }
    // Trailing separators are cut so the path built and returned has none, while the root alone is
    // kept. Example: /home/u/.config/ becomes /home/u/.config.
    while (folder.size() > 1 && folder.back() == '/')
        folder.pop_back();
    struct stat info;
    if (stat(folder.c_str(), &info) != 0) {
        // Make the folder and any missing parents, as a fresh account may
        // have neither ~/.config nor the XDG folder it names.
        for (std::size_t cut = folder.find('/', 1); cut != std::string::npos;
             cut = folder.find('/', cut + 1))
            mkdir(folder.substr(0, cut).c_str(), 0700);
        // Example: for /home/u/.config the loop tries /home and then /home/u, and this line makes
        // the folder itself. The results are not checked, and an existing prefix just makes mkdir
        // fail.
        mkdir(folder.c_str(), 0700);
    }
    return fromNarrow(folder);
}

std::wstring executablePath() {
    std::vector<char> buffer(4096);
    // readlink adds no NUL, so only the n bytes it reports are converted; one byte of the buffer
    // is held back.
    ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (n <= 0)
        return std::wstring();
    return utf8ToWide(buffer.data(), static_cast<std::size_t>(n));
}

std::vector<std::wstring> fontFolders() {
    std::vector<std::wstring> folders;
    // Each call builds and destroys its own fontconfig configuration. The folder strings belong to
    // the list, so they are copied before FcStrListDone.
    FcConfig* config = FcInitLoadConfigAndFonts();
    if (config == nullptr)
        return folders;
    FcStrList* dirs = FcConfigGetFontDirs(config);
    if (dirs != nullptr) {
        for (FcChar8* dir = FcStrListNext(dirs); dir != nullptr; dir = FcStrListNext(dirs))
            folders.push_back(fromNarrow(reinterpret_cast<const char*>(dir)));
        FcStrListDone(dirs);
    }
    FcConfigDestroy(config);
    return folders;
}

EntryKind entryKind(const std::string& utf8Path) {
    struct stat info;
    // stat follows links, so a link to a folder reports Directory and a link to nothing reports
    // Missing; any other failure, such as a denied search, is Missing too.
    if (stat(utf8Path.c_str(), &info) != 0) {
        lastErrorNumber = errno;
        return EntryKind::Missing;
    }
    return S_ISDIR(info.st_mode) ? EntryKind::Directory : EntryKind::File;
}

std::int64_t fileSize(const std::string& utf8Path) {
    struct stat info;
    if (stat(utf8Path.c_str(), &info) != 0) {
        lastErrorNumber = errno;
        return -1;
    }
    // A folder gives -1 without touching lastErrorNumber.
    if (S_ISDIR(info.st_mode))
        return -1;
    return static_cast<std::int64_t>(info.st_size);
}

bool createDirectory(const std::string& utf8Path) {
    // The process umask narrows mode 0755.
    if (mkdir(utf8Path.c_str(), 0755) != 0) {
        lastErrorNumber = errno;
        return false;
    }
    return true;
}

bool listDirectory(const std::string& utf8Path, std::vector<std::string>& names) {
    names.clear();
    DIR* dir = opendir(utf8Path.c_str());
    if (dir == nullptr) {
        lastErrorNumber = errno;
        return false;
    }
    while (struct dirent* entry = readdir(dir)) {
        if (std::strcmp(entry->d_name, ".") == 0 || std::strcmp(entry->d_name, "..") == 0)
            continue;
        names.emplace_back(entry->d_name);
    }
    closedir(dir);
    // Sorting makes an index into the list name the same entry on every listing while the folder
    // is unchanged, which getChild relies on.
    std::sort(names.begin(), names.end());
    return true;
}

std::wstring lastErrorText() {
    char buffer[256];
    // The GNU strerror_r returns the text, which may or may not be in buffer.
    const char* text = strerror_r(lastErrorNumber, buffer, sizeof buffer);
    return fromNarrow(text);
}

std::wstring lowerCaseInUserLocale(const std::wstring& text) {
    std::wstring lower(text);
    // An unknown or missing locale gives none here, and the C rules apply.
    locale_t user = newlocale(LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    for (wchar_t& c : lower) {
        if (c >= L'A' && c <= L'Z')
            c = static_cast<wchar_t>(c - L'A' + L'a');
        else if (user != static_cast<locale_t>(0))
            c = static_cast<wchar_t>(towlower_l(static_cast<wint_t>(c), user));
    }
    if (user != static_cast<locale_t>(0))
        freelocale(user);
    return lower;
}

std::int64_t secondsSinceEpoch() {
    return static_cast<std::int64_t>(std::time(nullptr));
}

} // namespace Platform

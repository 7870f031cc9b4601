#pragma once

// The small operating-system layer under the framework: text conversion,
// the user's folders, the program's folder, the font folders and the file
// calls. Everything above it speaks wide strings and FilePath; only this
// file knows it runs on POSIX.

#include <cstdint>
#include <string>
#include <vector>

namespace Platform {

// UTF-32 (wchar_t is 32 bits here) to UTF-8. Code points that UTF-8 cannot
// carry (surrogates, values above U+10FFFF) become U+FFFD.
std::string wideToUtf8(const std::wstring& text);

// UTF-8 to UTF-32, reading len bytes. Every malformed sequence (bad lead byte,
// missing or stray continuation, overlong form, surrogate, value above
// U+10FFFF) becomes one U+FFFD; nothing here depends on the C locale.
std::wstring utf8ToWide(const char* text, std::size_t len);

// The per-user folder for settings: $XDG_CONFIG_HOME when set and absolute,
// else $HOME/.config. It is created when missing so that a fresh home can
// save its files. Empty when there is no home at all.
std::wstring appDataFolder();

// The user's home: $HOME, else the user's entry in the password database.
// Empty when neither gives an absolute folder.
std::wstring homeFolder();

// Full path of the running program, from /proc/self/exe; empty on failure.
std::wstring executablePath();

// The system's font folders with their sub-folders, as fontconfig lists
// them (in its own, stable order).
std::vector<std::wstring> fontFolders();

enum class EntryKind { Missing, File, Directory };

// What the path names on disk; sets lastError() when it names nothing.
EntryKind entryKind(const std::string& utf8Path);

// Size in bytes of a regular file; -1 when it cannot be read.
std::int64_t fileSize(const std::string& utf8Path);

// Creates the one folder the path names; false when it exists already or
// its parent is missing.
bool createDirectory(const std::string& utf8Path);

// Names of the folder's entries except "." and "..", sorted by their bytes
// so that every listing of an unchanged folder has the same order. False
// when the folder cannot be read.
bool listDirectory(const std::string& utf8Path, std::vector<std::string>& names);

// The system's text for the error of the last failed call of this layer.
std::wstring lastErrorText();

// The text lower-cased character by character as the user's locale does it
// (LC_ALL, LC_CTYPE or LANG, as the environment says now), for instance
// "\u00c4" to "\u00e4" under a UTF-8 locale; A to Z become a to z under
// any locale. The process's own C locale is left alone: SDL and Xlib encode
// the window's title by it, and nothing else changes with the user's
// language.
std::wstring lowerCaseInUserLocale(const std::wstring& text);

// Seconds since 1970-01-01 00:00 UTC.
std::int64_t secondsSinceEpoch();

} // namespace Platform

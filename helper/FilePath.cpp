/*
 * Wraps one path and answers questions about it. Each disk query first rejects an empty path, then
 * passes the UTF-8 copy made in the constructor to Platform. The name operations work on the wide
 * string alone, cutting at the last separator. Nothing is cached, so every query looks at the disk
 * afresh, and getNumChildren and getChild each list the folder again.
 */
#include "helper/FilePath.h"

#include "helper/DebugLog.h"
#include "helper/Platform.h"
#include "helper/UTF8File.h"

// Both strings are set only here, which keeps them in step; an empty path leaves utf8Path empty
// and is logged by the conversion.
FilePath::FilePath(const std::wstring& newPath) : path(newPath) {
    UTF8File::wstringToChar(path, utf8Path);
}

bool FilePath::exists() const {
    if (path.empty())
        return false;
    return Platform::entryKind(utf8Path) != Platform::EntryKind::Missing;
}

bool FilePath::isFile() const {
    if (path.empty())
        return false;
    // Any entry that stat can read and that is not a folder counts as a file, devices and sockets
    // included.
    return Platform::entryKind(utf8Path) == Platform::EntryKind::File;
}

bool FilePath::isDirectory() const {
    if (path.empty())
        return false;
    Platform::EntryKind kind = Platform::entryKind(utf8Path);
    if (kind == Platform::EntryKind::Missing) {
        DEBUG_LOG(L"FilePath::isDirectory() error: " << Platform::lastErrorText());
        return false;
    }
    return kind == Platform::EntryKind::Directory;
}

std::int64_t FilePath::getFileSize() const {
    if (path.empty())
        return 0;
    std::int64_t size = Platform::fileSize(utf8Path);
    // Platform gives -1 for a folder or a failed stat, and both become 0 here, so 0 cannot tell an
    // empty file from a missing one.
    return size < 0 ? 0 : size;
}

bool FilePath::createDirectory() const {
    if (path.empty())
        return false;
    return Platform::createDirectory(utf8Path);
}

FilePath FilePath::getAppDataFolder() {
    std::wstring folder = Platform::appDataFolder();
    return folder.empty() ? FilePath() : FilePath(folder);
}

FilePath FilePath::getHomeFolder() {
    std::wstring folder = Platform::homeFolder();
    return folder.empty() ? FilePath() : FilePath(folder);
}

FilePath FilePath::getExecutableFolder() {
    std::wstring program = Platform::executablePath();
    // Example: /usr/bin/app cuts at 8 and gives /usr/bin, while /app cuts at 0 and gives the root.
    std::size_t cut = program.rfind(separator);
    if (cut == std::wstring::npos || cut == 0)
        return cut == 0 ? FilePath(L"/") : FilePath();
    return FilePath(program.substr(0, cut));
}

std::vector<FilePath> FilePath::getFontFolders() {
    std::vector<FilePath> folders;
    for (const std::wstring& folder : Platform::fontFolders())
        folders.emplace_back(folder);
    return folders;
}

std::wstring FilePath::getFileName() const {
    std::size_t cut = path.rfind(separator);
    // Example: /a/b.txt gives b.txt, a path without a separator is its own name, and a path ending
    // in '/' gives an empty name.
    return cut == std::wstring::npos ? path : path.substr(cut + 1);
}

std::wstring FilePath::getBaseName() const {
    std::wstring name = getFileName();
    std::size_t dot = name.rfind(L'.');
    // Only the last dot is cut: archive.tar.gz gives archive.tar.
    return dot == std::wstring::npos ? name : name.substr(0, dot);
}

std::wstring FilePath::getExtension() const {
    if (path.empty() || isDirectory())
        return std::wstring();
    // Only the last part of the path names the file: a '.' in a folder
    // name (~/.config/x/README) is no extension.
    std::wstring name = getFileName();
    std::size_t dot = name.rfind(L'.');
    return dot == std::wstring::npos ? std::wstring() : name.substr(dot + 1);
}

FilePath FilePath::getParent() const {
    std::size_t cut = path.rfind(separator);
    if (cut == std::wstring::npos)
        return FilePath();
    if (cut == 0)
        return FilePath(std::wstring(1, separator));
    return FilePath(path.substr(0, cut));
}

FilePath FilePath::join(const std::wstring& name) const {
    return FilePath(path + separator + name);
}

int FilePath::getNumChildren() const {
    if (path.empty() || !isDirectory())
        return 0;
    std::vector<std::string> names;
    if (!Platform::listDirectory(utf8Path, names))
        return 0;
    return static_cast<int>(names.size());
}

FilePath FilePath::getChild(int index) const {
    if (path.empty() || index < 0)
        return FilePath();
    std::vector<std::string> names;
    if (!Platform::listDirectory(utf8Path, names) || index >= static_cast<int>(names.size()))
        return FilePath();
    std::wstring name;
    UTF8File::charToWstring(names[static_cast<std::size_t>(index)], name);
    return join(name);
}

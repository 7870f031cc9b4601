#pragma once

#include <cstdint>
#include <string>
#include <vector>

// A path value: the wide path and its UTF-8 twin, kept in step. Folders are
// separated by '/'. Paths are taken as they are, never normalised.
class FilePath {
public:
    FilePath() = default;
    explicit FilePath(const std::wstring& path);

    const std::wstring& getPath() const { return path; }
    const std::string& getUTF8Path() const { return utf8Path; }
    bool isEmpty() const { return path.empty(); }

    bool exists() const;
    bool isFile() const;
    // Logs the system's reason when the path cannot be examined.
    bool isDirectory() const;
    // Bytes in the file; 0 for a folder or anything that cannot be read.
    std::int64_t getFileSize() const;
    // Makes the one folder the path names; its parent must exist.
    bool createDirectory() const;

    // Special folders; each is empty when the system cannot tell.
    static FilePath getAppDataFolder();
    static FilePath getHomeFolder();
    static FilePath getExecutableFolder();
    static std::vector<FilePath> getFontFolders();

    std::wstring getFileName() const;
    std::wstring getBaseName() const;
    // Empty for a folder, and for a file name without '.'.
    std::wstring getExtension() const;
    FilePath getParent() const;

    // The path, one separator, then the name.
    FilePath join(const std::wstring& name) const;

    // Entries of the folder (files and folders, hidden ones too), in the
    // byte order of their names; "." and ".." are not counted.
    int getNumChildren() const;
    FilePath getChild(int index) const;

    bool operator==(const FilePath& other) const { return path == other.path; }
    bool operator!=(const FilePath& other) const { return path != other.path; }

    static constexpr wchar_t separator = L'/';

private:
    std::wstring path;
    std::string utf8Path;
};

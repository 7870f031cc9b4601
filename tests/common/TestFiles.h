#pragma once

#include <string>
#include <vector>

// Small file helpers for tests: byte-exact reads and writes and fresh
// temporary folders under the test's own temporary home.
namespace TestFiles {

// A new, empty folder (created) with a unique name.
std::string makeTempFolder(const std::string& hint = "t");
std::string readBytes(const std::string& path);
void writeBytes(const std::string& path, const std::string& bytes);
bool exists(const std::string& path);
void removeTree(const std::string& path);
// The home folder that TestMain set up for this test program.
std::string testHome();
std::vector<std::string> listFolder(const std::string& path);

} // namespace TestFiles

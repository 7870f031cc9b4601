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
bool isFolder(const std::string& path);
void makeFolder(const std::string& path);
void removeTree(const std::string& path);
// The home folder that TestMain set up for this test program.
std::string testHome();
std::vector<std::string> listFolder(const std::string& path);

// Sets (or, with a null value, unsets) an environment variable for the
// scope and puts the old value back afterwards.
class ScopedEnv {
public:
    ScopedEnv(const std::string& name, const char* value);
    ~ScopedEnv();
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    std::string name;
    std::string oldValue;
    bool hadValue;
};

// A fresh, empty HOME and XDG_CONFIG_HOME (home + "/.config", not created)
// for a scope: the whole test program (TestMain), or one test, so that
// simulated runs of the program start from nothing. Removed at the end
// unless SELVAR_KEEP_TEST_HOME is set.
class FreshHome {
public:
    FreshHome();
    ~FreshHome();
    const std::string& home() const { return homeFolder; }
    std::string config() const { return homeFolder + "/.config"; }
    // The game's own folder under the config folder.
    std::string appFolder() const { return config() + "/Selvar"; }
    // Makes the config folder and the game's folder in it, as an earlier
    // run would have left them.
    void makeAppFolder() const;

private:
    std::string homeFolder;
    ScopedEnv homeEnv;
    ScopedEnv configEnv;
};

} // namespace TestFiles

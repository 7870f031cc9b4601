#pragma once

#include "helper/FilePath.h"

#include <map>
#include <set>
#include <string>
#include <vector>

// Bindings from input names ("cursorup", "joy0buttona", "ctrl-s") to action
// names ("P1Up"). Loaded from the newest "keyconfigN.txt" of the user; when
// there is none, the game's defaults apply and are written to
// keyconfig1.txt when the manager is destroyed.
class KeyManager {
public:
    KeyManager();
    virtual ~KeyManager();

    KeyManager(const KeyManager&) = delete;
    KeyManager& operator=(const KeyManager&) = delete;

    // Reads the newest binding file while no binding exists yet.
    void load();
    // With onlyIfActionUnbound, an action that a loaded file binds already
    // gets no further binding.
    void addMapping(const std::wstring& action, const std::wstring& inputName,
                    bool onlyIfActionUnbound);
    // Every action bound to exactly this name, in the order added.
    void getActionsForKey(const std::wstring& inputName, std::vector<std::wstring>& actions) const;
    void save();

    int getVersion() const { return version; }
    bool isUsingDefaults() const { return usingDefaults; }
    const std::multimap<std::wstring, std::wstring>& getBindings() const { return bindings; }

    static FilePath getFolder();
    static std::wstring toLowerCase(const std::wstring& text);

private:
    std::multimap<std::wstring, std::wstring> bindings;
    int version = 1;
    bool usingDefaults = false;
    // Actions bound by the loaded file; the game's defaults skip these.
    std::set<std::wstring> fileActions;
};

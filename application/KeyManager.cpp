#include "application/KeyManager.h"

#include "helper/DebugLog.h"
#include "helper/Platform.h"
#include "helper/UTF8File.h"
#include "src/AppSettings.h"

#include <sstream>

namespace {

const std::wstring filePrefix = L"keyconfig";

// The number in a base name "keyconfigN", read as a wide-stream extraction
// of an int reads it. Of nine or more characters after the prefix only all
// but the last nine are read, so exactly nine give no number.
bool readVersion(const std::wstring& baseName, int& number) {
    if (baseName.compare(0, filePrefix.size(), filePrefix) != 0)
        return false;
    std::wstring rest = baseName.substr(filePrefix.size());
    if (rest.size() >= 9)
        rest.resize(rest.size() - 9);
    std::wistringstream in(rest);
    int value = 0;
    in >> value;
    if (in.fail())
        return false;
    number = value;
    return true;
}

} // namespace

KeyManager::KeyManager() {
    load();
}

KeyManager::~KeyManager() {
    if (usingDefaults)
        save();
    bindings.clear();
}

FilePath KeyManager::getFolder() {
    FilePath folder = FilePath::getAppDataFolder();
    if (folder.isEmpty())
        return FilePath();
    return folder.join(AppSettings::appName);
}

std::wstring KeyManager::toLowerCase(const std::wstring& text) {
    return Platform::lowerCaseInUserLocale(text);
}

void KeyManager::load() {
    if (!bindings.empty())
        return;
    FilePath folder = getFolder();
    FilePath winner;
    int best = 0;
    int count = folder.isEmpty() || !folder.exists() ? 0 : folder.getNumChildren();
    for (int i = 0; i < count; ++i) {
        FilePath child = folder.getChild(i);
        int number = 0;
        // Only files take part: a folder named like a binding file must not
        // make the defaults apply (and overwrite the user's file at exit).
        if (!readVersion(child.getBaseName(), number) || number <= best || !child.isFile())
            continue;
        best = number;
        winner = child;
    }
    if (best < 1 || best < version) {
        usingDefaults = true;
        return;
    }
    version = best;
    UTF8File file(winner);
    std::wstring line;
    bool atEnd = false;
    while (!atEnd) {
        atEnd = file.readLine(line);
        // The last line of a hand-edited file often has no line end; it
        // arrives together with the end and is used when it holds text.
        if (atEnd && line.empty())
            break;
        std::size_t space = line.find(L' ');
        std::wstring action = space == std::wstring::npos ? line : line.substr(0, space);
        std::wstring input = space == std::wstring::npos ? line : line.substr(space + 1);
        bindings.emplace(toLowerCase(input), action);
        fileActions.insert(action);
    }
}

void KeyManager::addMapping(const std::wstring& action, const std::wstring& inputName,
                            bool onlyIfActionUnbound) {
    std::wstring input = toLowerCase(inputName);
    // Only the actions the loaded file binds count: a game's second default
    // for one action (a key and a stick direction) is still added.
    if (onlyIfActionUnbound && !usingDefaults && fileActions.count(action) != 0)
        return;
    bindings.emplace(input, action);
}

void KeyManager::getActionsForKey(const std::wstring& inputName,
                                  std::vector<std::wstring>& actions) const {
    actions.clear();
    auto range = bindings.equal_range(inputName);
    for (auto it = range.first; it != range.second; ++it)
        actions.push_back(it->second);
}

void KeyManager::save() {
    FilePath folder = getFolder();
    if (folder.isEmpty()) {
        DEBUG_LOG(L"KeyManager: No application-data folder; the key bindings are not saved.");
        return;
    }
    FilePath path = folder.join(filePrefix + std::to_wstring(version) + L".txt");
    if (path.exists()) {
        DEBUG_LOG(L"KeyManager: " << path.getPath() << L" exists already; it is not overwritten.");
        return;
    }
    if (bindings.empty())
        return;
    UTF8File file(path);
    for (const auto& binding : bindings)
        file.write(binding.second + L" " + binding.first + L"\n", false);
}

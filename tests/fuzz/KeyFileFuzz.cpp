// The key-binding reader: the input is keyconfig1.txt. The manager loads it,
// the game's defaults are added on top, and every name it then knows must
// find its action. The file is the user's: it must come out unchanged, and
// no other file may appear beside it.
#include "application/KeyManager.h"
#include "tests/fuzz/FuzzSupport.h"

#include <cstdlib>

namespace {

// A few of the game's default bindings, in its own spelling.
const wchar_t* const defaults[][2] = {
    {L"P1Up", L"CursorUp"}, {L"P1Up", L"joy0up"},   {L"P1Red", L"c"},
    {L"P1Blue", L"z"},      {L"Escape", L"Escape"}, {L"Action", L"z"},
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    FuzzSupport::setUpProcess();
    // Input names are lowered through the user's locale, which a UTF-8 one
    // does for far more than A to Z.
    setenv("LC_ALL", "C.UTF-8", 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const FilePath folder = FuzzSupport::filePath(FuzzSupport::appFolder());
    const std::string path = FuzzSupport::appFolder() + "/keyconfig1.txt";
    const std::string original(reinterpret_cast<const char*>(data), size);
    FuzzSupport::writeFile(path, original);
    {
        KeyManager keys;
        FUZZ_CHECK(!keys.isUsingDefaults() && keys.getVersion() == 1,
                   "the binding file was not taken");
        for (const auto& binding : defaults)
            keys.addMapping(binding[0], binding[1], true);
        std::vector<std::wstring> actions;
        for (const auto& binding : keys.getBindings()) {
            FUZZ_CHECK(KeyManager::toLowerCase(binding.first) == binding.first,
                       "an input name is kept in a form that lowering changes");
            keys.getActionsForKey(binding.first, actions);
            FUZZ_CHECK(!actions.empty(), "a bound input name finds no action");
        }
        keys.save();
    }
    FUZZ_CHECK(FuzzSupport::readFile(path) == original, "the binding file was changed");
    FUZZ_CHECK(folder.getNumChildren() == 1, "a second binding file was written");
    return 0;
}

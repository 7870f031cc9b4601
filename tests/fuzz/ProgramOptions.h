#pragma once

#include "application/CmdLineParams.h"

#include <string>
#include <vector>

// The program's options as the application registers them, with a handler
// that records what parsing hands it.
namespace ProgramOptions {

struct Call {
    std::wstring name;
    std::wstring value;
};

inline bool operator==(const Call& a, const Call& b) {
    return a.name == b.name && a.value == b.value;
}

class Recorder : public CmdLineCallback {
public:
    void handleOption(const std::wstring& name, const std::wstring& value) override {
        calls.push_back(Call{name, value});
    }
    // The value of the last call for the name; false when there was none.
    bool find(const std::wstring& name, std::wstring& value) const;
    bool called(const std::wstring& name) const;

    std::vector<Call> calls;
};

struct Option {
    const wchar_t* name;
    const wchar_t* longForm;
    const wchar_t* shortForm;
    bool takesValue;
    const wchar_t* defaultValue;
};

// In the application's order, its "help" last.
const std::vector<Option>& options();

void registerAll(CmdLineParams& params, CmdLineCallback* handler);

} // namespace ProgramOptions

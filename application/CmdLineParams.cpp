#include "application/CmdLineParams.h"

#include "helper/DebugLog.h"
#include "src/AppSettings.h"

#include <iostream>

namespace {

// A saved "help" flag would make every later start without arguments print
// the usage text and stop; it is saved as the format wants but never applied.
bool isHelpOption(const CmdLineParams::Option& option) {
    return option.name == L"help";
}

bool holdsLineBreak(const std::wstring& value) {
    return value.find_first_of(L"\r\n") != std::wstring::npos;
}

// Why a value cannot be saved as one line of the options file and read
// back whole: a line break would start a line of its own, read as another
// option on every later start, and the reader cuts a longer line and stops
// there, losing the lines after it. Null when it can be saved.
const wchar_t* unsavable(const std::wstring& shortForm, const std::wstring& value) {
    if (holdsLineBreak(value))
        return L"it holds a line break";
    std::string line;
    UTF8File::wstringToChar(shortForm + L" " + value, line, true);
    if (line.size() > static_cast<std::size_t>(UTF8File::maxLineBytes))
        return L"it is too long to be saved";
    return nullptr;
}

void storeLine(std::map<std::wstring, std::wstring>& values, const std::wstring& line) {
    std::size_t space = line.find(L' ');
    if (space == std::wstring::npos)
        return;
    std::wstring key = line.substr(0, space);
    std::wstring value = line.substr(space + 1);
    if (key.empty() || value.empty())
        return;
    // A lone CR inside a line (a file with old Mac line ends reads as one
    // long line) would hand the rest of the file to the option.
    if (holdsLineBreak(value)) {
        DEBUG_LOG(L"OptionsFile: Ignored the saved value of " << key
                                                              << L": it holds a line break.");
        return;
    }
    values[key] = value;
}

} // namespace

FilePath OptionsFile::getPath() {
    FilePath folder = FilePath::getAppDataFolder();
    if (folder.isEmpty())
        return FilePath();
    return folder.join(AppSettings::appName).join(L"config.txt");
}

OptionsFile::OptionsFile(const std::vector<std::wstring>& shortForms) {
    FilePath path = getPath();
    if (path.isEmpty()) {
        DEBUG_LOG(L"OptionsFile: No application-data folder; the options are neither read nor "
                  L"saved.");
        return;
    }
    file.setFilePath(path);
    for (const std::wstring& shortForm : shortForms)
        values[shortForm] = std::wstring();
    if (!path.exists())
        return;
    loaded = true;
    std::wstring line;
    bool atEnd = false;
    while (!atEnd) {
        atEnd = file.readLine(line);
        // A hand-edited file often lacks the last line end: its last line is
        // delivered together with the end and is used when it holds text.
        if (!atEnd || !line.empty())
            storeLine(values, line);
    }
}

OptionsFile::~OptionsFile() {
    const FilePath& path = file.getFilePath();
    if (path.isEmpty() || path.exists())
        return;
    for (const auto& entry : values) {
        if (entry.second.empty())
            continue;
        file.write(entry.first + L" " + entry.second + L"\n", false);
    }
}

void OptionsFile::set(const std::wstring& shortForm, const std::wstring& value) {
    values[shortForm] = value;
}

std::wstring OptionsFile::get(const std::wstring& shortForm) const {
    auto found = values.find(shortForm);
    return found == values.end() ? std::wstring() : found->second;
}

CmdLineParams::CmdLineParams(const std::vector<std::wstring>& arguments) : args(arguments) {
    addOption(L"help", L"--help", L"-help", false, L"", this);
}

void CmdLineParams::addOption(const std::wstring& name, const std::wstring& longForm,
                              const std::wstring& shortForm, bool takesValue,
                              const std::wstring& defaultValue, CmdLineCallback* callback) {
    options.push_back(Option{name, longForm, shortForm, takesValue,
                             defaultValue.empty() ? std::wstring(L"0") : defaultValue, callback});
}

void CmdLineParams::parse() {
    std::vector<std::wstring> shortForms;
    for (const Option& option : options)
        shortForms.push_back(option.shortForm);
    OptionsFile saved(shortForms);

    for (const Option& option : options) {
        std::size_t found = args.size();
        for (std::size_t j = 0; j < args.size(); ++j) {
            if (args[j] == option.longForm || args[j] == option.shortForm) {
                found = j;
                break;
            }
        }
        std::wstring value;
        if (found < args.size() && option.takesValue && found + 1 < args.size()) {
            value = args[found + 1];
            if (const wchar_t* reason = unsavable(option.shortForm, value)) {
                // As if the option was not given: it keeps its saved or
                // default value.
                DEBUG_LOG(L"CmdLineParams: Ignored the value given to " << args[found] << L": "
                                                                        << reason << L".");
                found = args.size();
            }
        }
        if (found < args.size()) {
            if (option.callback != nullptr)
                option.callback->handleOption(option.name, value);
            saved.set(option.shortForm, option.takesValue ? value : std::wstring(L"1"));
        } else if (saved.isLoaded()) {
            value = saved.get(option.shortForm);
            if (option.takesValue) {
                if (!value.empty() && option.callback != nullptr)
                    option.callback->handleOption(option.name, value);
            } else if (args.empty() && !value.empty() && value != L"0" && !isHelpOption(option) &&
                       option.callback != nullptr) {
                option.callback->handleOption(option.name, std::wstring());
            }
        } else {
            saved.set(option.shortForm, option.defaultValue);
        }
    }
}

std::vector<std::wstring> CmdLineParams::getUsageLines() const {
    std::wstring invocation = AppSettings::appName + L".exe";
    for (const Option& option : options) {
        invocation += L" " + option.shortForm;
        if (option.takesValue)
            invocation += L" [val]";
    }
    return {
        L"",
        AppSettings::appName,
        L"",
        L"Usage:",
        invocation,
        L"",
        L"Flags:",
        L"--width [val] | -w [val]:\tSet the width of the window.",
        L"--height [val] | -h [val]:\tSet the height of the window.",
        L"--window | -win:\t\tSets whether to start the game in a window rather than fullscreen.",
        L"--mute | -m:\t\tSwitches off the sound output.",
        L"--drawer [name] | -d [name]:\t\tSets the renderer to use. Can be GLESDrawer (newer, "
        L"more efficient) or GLImmediateDrawer (older, more compatible).",
        L"--audio-api [name] | -a [name]:\t\tSets the audio API to use.  Can be SDL, DirectSound, "
        L"ASIO, MME, ALSA, JACK, OSS, CoreAudio.",
        L"--debug | -debug:\t\t\t\tOutput debug info to <home dir>/BramoDebugFile<some long "
        L"number>.txt.",
        L"--help | -help:\t\t\t\tDisplay this help.",
    };
}

void CmdLineParams::handleOption(const std::wstring& name, const std::wstring&) {
    if (name != L"help")
        return;
    for (const std::wstring& line : getUsageLines()) {
        std::string text;
        UTF8File::wstringToChar(line, text, true);
        std::cout << text << std::endl;
    }
}

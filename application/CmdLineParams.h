#pragma once

#include "helper/UTF8File.h"

#include <map>
#include <string>
#include <vector>

// Receives the options that parsing matched.
class CmdLineCallback {
public:
    virtual ~CmdLineCallback() = default;
    virtual void handleOption(const std::wstring& name, const std::wstring& value) = 0;
};

// The saved options file "config.txt" in the application's folder under the
// per-user application-data folder: one "short-form value" line per option.
// Loaded on construction, written on destruction when it did not exist.
class OptionsFile {
public:
    explicit OptionsFile(const std::vector<std::wstring>& shortForms);
    ~OptionsFile();

    OptionsFile(const OptionsFile&) = delete;
    OptionsFile& operator=(const OptionsFile&) = delete;

    void set(const std::wstring& shortForm, const std::wstring& value);
    // Empty when nothing is stored under the short form.
    std::wstring get(const std::wstring& shortForm) const;
    bool isLoaded() const { return loaded; }

    static FilePath getPath();

private:
    UTF8File file;
    std::map<std::wstring, std::wstring> values;
    bool loaded = false;
};

// Turns the program's arguments, and the saved options, into handler calls.
class CmdLineParams : public CmdLineCallback {
public:
    struct Option {
        std::wstring name;
        std::wstring longForm;
        std::wstring shortForm;
        bool takesValue;
        std::wstring defaultValue;
        CmdLineCallback* callback;
    };

    explicit CmdLineParams(const std::vector<std::wstring>& arguments);

    // An empty default is stored as "0".
    void addOption(const std::wstring& name, const std::wstring& longForm,
                   const std::wstring& shortForm, bool takesValue, const std::wstring& defaultValue,
                   CmdLineCallback* callback);
    void parse();

    // Prints the usage text for "help".
    void handleOption(const std::wstring& name, const std::wstring& value) override;

    const std::vector<std::wstring>& getArgs() const { return args; }
    const std::vector<Option>& getOptions() const { return options; }

    // The usage text as printed, one line per element.
    std::vector<std::wstring> getUsageLines() const;

private:
    std::vector<std::wstring> args;
    std::vector<Option> options;
};

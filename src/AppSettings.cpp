/*
 * Defines the settings object's name constants, its loading-colour setter and the command-line
 * callback that records each option by name.
 */
#include "src/AppSettings.h"

const std::wstring AppSettings::appName = L"Selvar";
const std::wstring AppSettings::appVersion = L"1.00";

AppSettings::AppSettings() = default;

AppSettings::~AppSettings() {
    options.clear();
}

void AppSettings::setLoadingColours(const Colour& background, const Colour& lit,
                                    const Colour& unlit, const Colour& fade) {
    loadingColours[0] = background;
    loadingColours[1] = lit;
    loadingColours[2] = unlit;
    loadingColours[3] = fade;
}

void AppSettings::handleOption(const std::wstring& name, const std::wstring& value) {
    // emplace leaves an existing entry as it is, so when an option name repeats, its first value
    // is the one kept.
    options.emplace(name, value);
}

#pragma once

#include "application/CmdLineParams.h"
#include "helper/Colour.h"

#include <map>
#include <memory>
#include <string>

class Application;
class Drawer;
class GlobalData;
class KeyManager;
class Sounder;

// The seam between framework and game: the framework holds one by value,
// reads its fields and calls its hooks at fixed points of start-up; the
// game defines the hooks (init, createGlobalData, createDrawer,
// createSounder).
class AppSettings : public CmdLineCallback {
public:
    enum RatioMode { KeepRatio = 0, KeepWidth = 1 };

    AppSettings();
    ~AppSettings() override;

    void init(CmdLineParams* params, Application* app, KeyManager* keyManager,
              std::wstring& settingsText);
    std::shared_ptr<GlobalData> createGlobalData();
    std::shared_ptr<Drawer> createDrawer(const std::wstring& drawerName);
    std::shared_ptr<Sounder> createSounder();

    // Background, lit square, unlit square, fade.
    void setLoadingColours(const Colour& background, const Colour& lit, const Colour& unlit,
                           const Colour& fade);

    void handleOption(const std::wstring& name, const std::wstring& value) override;

    static const std::wstring appName;
    static const std::wstring appVersion;

    std::map<std::wstring, std::wstring> options;
    int drawingWidth = 1280;
    int drawingHeight = 720;
    int ratioMode = KeepRatio;
    Colour loadingColours[4] = {Colour(0.0f, 0.0f, 0.0f), Colour(1.0f, 0.5f, 0.5f),
                                Colour(0.0f, 0.0f, 1.0f), Colour(0.0f, 0.0f, 0.0f)};
    bool grabMouse = false;
};

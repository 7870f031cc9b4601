#include "SDL2.0Backend/SDL2.0Application.h"
#include "SDL2.0Backend/SDL2.0CriticalSection.h"
#include "SDL2.0Backend/SDL2.0Thread.h"
#include "application/CmdLineParams.h"
#include "helper/CriticalSection.h"
#include "helper/DebugLog.h"
#include "helper/Thread.h"
#include "helper/UTF8File.h"

#include <SDL.h>

#include <string>
#include <vector>

int main(int argc, char* argv[]) {
    Thread::addCreator(&SDL2_0Thread::creator);
    CriticalSection::setCreator(&SDL2_0CriticalSection::creator);

    std::vector<std::wstring> arguments;
    for (int i = 1; i < argc; ++i) {
        std::wstring argument;
        UTF8File::charToWstring(argv[i] != nullptr ? argv[i] : "", argument);
        arguments.push_back(argument);
        // Logging starts at once, so that everything from here on is in the
        // log, the parsing of the options included.
        if (argument == L"-debug" || argument == L"--debug")
            DebugLog::getInstance()->setEnabled(true);
    }
    DEBUG_LOG(L"SDL2.0Main: App started.");

    int status = 0;
    {
        SDL2_0Application app;
        CmdLineParams params(arguments);
        DEBUG_LOG(L"SDL2.0Main: CmdLineParams initialised.");
        app.init(&params);
        DEBUG_LOG(L"SDL2.0Main: Application initialised.");
        app.run();
        DEBUG_LOG(L"SDL2.0Main: Quitting.");
        // The application has told the user why on standard error.
        if (!app.getStartFailure().empty())
            status = 1;
        // Leaving the scope destroys the parser, then the application.
    }
    return status;
}

#include "helper/DebugLog.h"
#include "tests/common/TestFiles.h"

#include <gtest/gtest.h>

#if defined(__SANITIZE_ADDRESS__)
#include <dlfcn.h>

#include <cstdlib>

// Tests that make OpenGL contexts let SDL unload the driver when the last
// context goes. What the driver keeps until exit is then reported by the
// leak checker with no library to name it by, so the suppressions for the
// system's driver cannot match it. Keeping the driver's libraries loaded
// for the whole run lets them.
static void keepOpenGLDriverLoaded() {
    if (std::getenv("DISPLAY") == nullptr)
        return;
    const char* const libraries[] = {"libGL.so.1", "libGLX_mesa.so.0",
                                     "/usr/lib/" SELVAR_LIBRARY_ARCHITECTURE "/dri/swrast_dri.so"};
    for (const char* library : libraries)
        dlopen(library, RTLD_LAZY | RTLD_NODELETE);
}
#else
static void keepOpenGLDriverLoaded() {}
#endif

int main(int argc, char** argv) {
    // A fresh home for every test program, before any static facility (the
    // debug log, the folders) looks at the environment.
    TestFiles::FreshHome home;
    if (home.home().empty())
        return 1;
    // The log settles its file name now, so every log line of the program
    // lands in this home even while a test points HOME elsewhere.
    DebugLog::getInstance();
    keepOpenGLDriverLoaded();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

/*
 * Reads the current context's version, shading language and extension strings, and turns them into
 * numbers to compare or a whole-word match.
 */
#include "drawing/GLContextInfo.h"

#include <GL/glew.h>

#include <cstdio>
#include <cstring>

namespace GLContextInfo {

namespace {

const char* contextString(GLenum name) {
    return reinterpret_cast<const char*>(glGetString(name));
}

} // namespace

int version() {
    const char* text = contextString(GL_VERSION);
    int major = 0;
    int minor = 0;
    // sscanf stops at the first non-digit after the minor number, so "4.5.0 vendor text" still
    // gives 4 and 5; fewer than two numbers gives 0.
    if (text == nullptr || std::sscanf(text, "%d.%d", &major, &minor) < 2)
        return 0;
    return major * 10 + minor;
}

int shadingLanguageVersion() {
    const char* text = contextString(GL_SHADING_LANGUAGE_VERSION);
    int major = 0;
    int minor = 0;
    if (text == nullptr || std::sscanf(text, "%d.%d", &major, &minor) < 2)
        return 0;
    // "1.5" and "1.50" are the same version.
    if (minor < 10)
        minor *= 10;
    return major * 100 + minor;
}

bool hasExtension(const char* name) {
    const char* list = contextString(GL_EXTENSIONS);
    if (list == nullptr)
        return false;
    const std::size_t length = std::strlen(name);
    // Every occurrence is tried: for "GL_X_a" in "GL_X_ab GL_X_a", the first hit fails the end
    // check and the second passes.
    for (const char* at = std::strstr(list, name); at != nullptr; at = std::strstr(at + 1, name)) {
        const bool starts = at == list || at[-1] == ' ';
        const bool ends = at[length] == ' ' || at[length] == '\0';
        if (starts && ends)
            return true;
    }
    return false;
}

} // namespace GLContextInfo

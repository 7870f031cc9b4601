#pragma once

// What the current OpenGL context itself offers, read from its version and
// extension strings. GLX resolves an entry point whether or not the context
// offers it, and GLEW in its experimental mode marks versions and
// extensions present whenever their entry points resolve, so the drawers
// ask the context instead of GLEW's flags.
namespace GLContextInfo {

// The context's version as major * 10 + minor (45 for "4.5 ..."); 0 when
// there is no current context.
int version();

// The shading language's version as major * 100 + minor (150 for "1.50");
// 0 when the context has none.
int shadingLanguageVersion();

// Whether the context's extension list holds the name as a whole word.
bool hasExtension(const char* name);

} // namespace GLContextInfo

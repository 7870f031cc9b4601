#pragma once

#include "drawing/Drawer.h"
#include "helper/FilePath.h"
#include "sound/SoundFileLoader.h"

#include <memory>
#include <string>
#include <vector>

// An encoded picture in memory, known to the drawer by getName().
class EmbeddedImage {
public:
    virtual ~EmbeddedImage();
    virtual std::wstring getName() = 0;

    unsigned char* data = nullptr;
    int dataSize = 0;
};

// A GLSL program's two sources and its name.
class ShaderSource {
public:
    virtual ~ShaderSource();

    std::wstring name;
    std::wstring vertexSource;
    std::wstring fragmentSource;
};

// One font to load; only the file's base name reaches the drawer.
struct Font {
    Font() = default;
    Font(const FilePath& fontFile, float points, const std::wstring& fontName)
        : file(fontFile), size(points), name(fontName) {}

    FilePath file;
    float size = 0.0f;
    std::wstring name;
};

// Everything the loading screen loads, in seven lists.
class LoadList {
public:
    // Registers the Ogg Vorbis loader for "ogg", then the game's
    // registerResources.
    LoadList();
    ~LoadList();

    LoadList(const LoadList&) = delete;
    LoadList& operator=(const LoadList&) = delete;

    // Defined by the game.
    void registerResources();

    void addTextureAtlas(const std::shared_ptr<TextureAtlas>& atlas);
    void addImage(const std::shared_ptr<EmbeddedImage>& image);
    void addImageFolder(const FilePath& folder);
    void addShader(const std::shared_ptr<ShaderSource>& shader);
    void addFont(const std::shared_ptr<Font>& font);
    void addSoundFile(const FilePath& file);
    void addSoundFolder(const FilePath& folder);

    std::shared_ptr<TextureAtlas> getTextureAtlas(int index);
    std::shared_ptr<EmbeddedImage> getImage(int index);
    std::shared_ptr<ShaderSource> getShader(int index);
    std::shared_ptr<Font> getFont(int index);
    // Empty when no loader is registered for the file's extension.
    std::shared_ptr<SoundFileLoader> loadSound(int index);
    std::shared_ptr<SoundFileLoader> loadSound(const FilePath& path);

    std::vector<std::shared_ptr<TextureAtlas>> textureAtlases;
    std::vector<std::shared_ptr<EmbeddedImage>> images;
    std::vector<FilePath> imageFolders;
    std::vector<std::shared_ptr<ShaderSource>> shaderSources;
    std::vector<std::shared_ptr<Font>> fonts;
    std::vector<FilePath> soundFiles;
    std::vector<FilePath> soundFolders;
    SoundFileLoaderFactory soundLoaders;
};

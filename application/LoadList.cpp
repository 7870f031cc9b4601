#include "application/LoadList.h"

#include "sound/VorbisfileLoader.h"

EmbeddedImage::~EmbeddedImage() = default;
ShaderSource::~ShaderSource() = default;

namespace {

// The element at index, or an empty pointer when the index lies outside the
// list: a bad index from a caller must not read past the vector.
template <typename T>
std::shared_ptr<T> elementAt(const std::vector<std::shared_ptr<T>>& list, int index) {
    if (index < 0 || index >= static_cast<int>(list.size()))
        return std::shared_ptr<T>();
    return list[static_cast<std::size_t>(index)];
}

} // namespace

LoadList::LoadList() {
    soundLoaders.addCreator(L"ogg", &vorbisfileLoaderCreator);
    registerResources();
}

// The members go in reverse order of declaration: the loader registry first,
// then the lists.
LoadList::~LoadList() = default;

void LoadList::addTextureAtlas(const std::shared_ptr<TextureAtlas>& atlas) {
    textureAtlases.push_back(atlas);
}

void LoadList::addImage(const std::shared_ptr<EmbeddedImage>& image) {
    images.push_back(image);
}

void LoadList::addImageFolder(const FilePath& folder) {
    imageFolders.push_back(folder);
}

void LoadList::addShader(const std::shared_ptr<ShaderSource>& shader) {
    shaderSources.push_back(shader);
}

void LoadList::addFont(const std::shared_ptr<Font>& font) {
    fonts.push_back(font);
}

void LoadList::addSoundFile(const FilePath& file) {
    soundFiles.push_back(file);
}

void LoadList::addSoundFolder(const FilePath& folder) {
    soundFolders.push_back(folder);
}

std::shared_ptr<TextureAtlas> LoadList::getTextureAtlas(int index) {
    return elementAt(textureAtlases, index);
}

std::shared_ptr<EmbeddedImage> LoadList::getImage(int index) {
    return elementAt(images, index);
}

std::shared_ptr<ShaderSource> LoadList::getShader(int index) {
    return elementAt(shaderSources, index);
}

std::shared_ptr<Font> LoadList::getFont(int index) {
    return elementAt(fonts, index);
}

std::shared_ptr<SoundFileLoader> LoadList::loadSound(int index) {
    if (index < 0 || index >= static_cast<int>(soundFiles.size()))
        return std::shared_ptr<SoundFileLoader>();
    return loadSound(soundFiles[static_cast<std::size_t>(index)]);
}

std::shared_ptr<SoundFileLoader> LoadList::loadSound(const FilePath& path) {
    return soundLoaders.createLoader(path);
}

/*
 * Runs the loading screen as a per-frame state machine. The first draw counts every LoadList item
 * and places phase, listIndex and fileIndex on the first item that exists. Each later frame draws
 * the grid, loads exactly one item, advances the position and moves the spiral to the share
 * loaded. Empty phases and empty folders are skipped, so until NoPhase the position always names a
 * real item; in folder phases listIndex picks the folder and fileIndex the child in it. After the
 * last item a fade builds up and, once full, the state is replaced.
 */
#include "application/LoadingScreen.h"

#include "application/LoadList.h"
#include "drawing/Drawer.h"
#include "drawing/stb_image/Stb_imageLoader.h"
#include "sound/Sounder.h"

#include <cmath>

GameStateCreator<LoadingScreen> LoadingScreen::creator;

namespace {

// Light lost per frame by a lit square, and gained per frame by the fade.
constexpr float decayStep = 0.02f;
// Once the fade has begun, draw adds fadeStep every frame, so reaching 1 takes roughly 50 frames.
constexpr float fadeStep = 0.02f;
// How far the spiral moves in one step, as a share of the whole load.
constexpr float spiralStep = 0.02f;
// Four turns over the whole load, out to a radius of 4.41 cells around the
// cell of column 8, row 4.
constexpr float spiralTurns = 4.0f;
constexpr float spiralRadius = 4.41f;
constexpr float spiralCentreColumn = 8.0f;
// Coordinates are truncated, so position 0 lands on column 8, row 4; at full radius rows stay in
// 0..8 (4.5 ± 4.41 gives 0.09..8.91) and columns in 3..12.
constexpr float spiralCentreRow = 4.5f;
constexpr float pi = 3.14159265358979f;

bool isFolderPhase(int phase) {
    return phase == LoadingScreen::ImageFolders || phase == LoadingScreen::SoundFolders;
}

const std::vector<FilePath>& foldersOf(LoadList& list, int phase) {
    return phase == LoadingScreen::ImageFolders ? list.imageFolders : list.soundFolders;
}

// A folder phase's item count is the sum of the children of all its folders.
int folderFiles(const std::vector<FilePath>& folders) {
    int count = 0;
    for (const FilePath& folder : folders)
        count += folder.getNumChildren();
    return count;
}

} // namespace

LoadingScreen::LoadingScreen(Application* application, const std::shared_ptr<Sounder>& sounder)
    : GameState(application, sounder), sounder(sounder) {}

void LoadingScreen::setColours(float backR, float backG, float backB, float litR, float litG,
                               float litB, float unlitR, float unlitG, float unlitB, float fadeR,
                               float fadeG, float fadeB) {
    backgroundColour = Colour(backR, backG, backB);
    litColour = Colour(litR, litG, litB);
    unlitColour = Colour(unlitR, unlitG, unlitB);
    fadeColour = Colour(fadeR, fadeG, fadeB);
}

std::wstring LoadingScreen::getName() {
    return L"LoadingScreen";
}

int LoadingScreen::itemsInPhase(LoadList& list, int listPhase) const {
    switch (listPhase) {
    case Atlases:
        return static_cast<int>(list.textureAtlases.size());
    case Images:
        return static_cast<int>(list.images.size());
    case ImageFolders:
        return folderFiles(list.imageFolders);
    case Shaders:
        return static_cast<int>(list.shaderSources.size());
    case Fonts:
        return static_cast<int>(list.fonts.size());
    case SoundFiles:
        return static_cast<int>(list.soundFiles.size());
    case SoundFolders:
        return folderFiles(list.soundFolders);
    default:
        // NoPhase and anything past it hold no items, which ends the loop in enterPhase.
        return 0;
    }
}

void LoadingScreen::countItems(LoadList& list) {
    totalItems = 0;
    for (int listPhase = Atlases; listPhase < NoPhase; ++listPhase)
        totalItems += itemsInPhase(list, listPhase);
    // Counting also positions the screen on the first item.
    enterPhase(list, Atlases);
}

void LoadingScreen::enterPhase(LoadList& list, int first) {
    listIndex = 0;
    fileIndex = 0;
    phase = first;
    // Example: with only fonts and sound files listed, phase jumps from Atlases straight to Fonts.
    while (phase < NoPhase && itemsInPhase(list, phase) == 0)
        ++phase;
    // A folder phase can have files overall while its first folders are empty, so listIndex must
    // move to a folder that has a child.
    if (isFolderPhase(phase))
        skipEmptyFolders(list);
}

void LoadingScreen::skipEmptyFolders(LoadList& list) {
    const std::vector<FilePath>& folders = foldersOf(list, phase);
    while (listIndex < static_cast<int>(folders.size()) &&
           folders[static_cast<std::size_t>(listIndex)].getNumChildren() == 0)
        ++listIndex;
}

void LoadingScreen::loadCurrentItem(LoadList& list, Drawer& drawer) {
    Stb_imageLoader imageLoader;
    switch (phase) {
    case Atlases: {
        std::shared_ptr<TextureAtlas> atlas = list.getTextureAtlas(listIndex);
        if (!atlas)
            return;
        ImageData image = imageLoader.loadFromMemory(atlas->data, atlas->dataSize);
        drawer.loadTextureAtlas(image.pixels, image.width, image.height, atlas.get());
        return;
    }
    case Images: {
        std::shared_ptr<EmbeddedImage> embedded = list.getImage(listIndex);
        if (!embedded)
            return;
        ImageData image = imageLoader.loadFromMemory(embedded->data, embedded->dataSize);
        drawer.loadSingleImage(image.pixels, image.width, image.height, embedded->getName());
        return;
    }
    case ImageFolders: {
        // Relies on enterPhase and advance having left listIndex on a folder that has a child at
        // fileIndex.
        FilePath file = list.imageFolders[static_cast<std::size_t>(listIndex)].getChild(fileIndex);
        ImageData image = imageLoader.load(file.getPath());
        // A folder image is known to the drawer by its file's base name.
        drawer.loadSingleImage(image.pixels, image.width, image.height, file.getBaseName());
        return;
    }
    case Shaders: {
        std::shared_ptr<ShaderSource> shader = list.getShader(listIndex);
        if (shader)
            drawer.loadShader(shader->vertexSource, shader->fragmentSource, shader->name);
        return;
    }
    case Fonts: {
        std::shared_ptr<Font> font = list.getFont(listIndex);
        if (font)
            drawer.loadFont(font->file.getBaseName(), font->size, font->name);
        return;
    }
    case SoundFiles: {
        // An empty loader (an extension nobody reads) goes to the sounder as
        // it is; the sounder accepts it.
        std::shared_ptr<SoundFileLoader> loader = list.loadSound(listIndex);
        // Without a sounder the loader is dropped.
        if (sounder)
            sounder->addSoundFile(loader);
        return;
    }
    case SoundFolders: {
        FilePath file = list.soundFolders[static_cast<std::size_t>(listIndex)].getChild(fileIndex);
        std::shared_ptr<SoundFileLoader> loader = list.loadSound(file);
        if (sounder)
            sounder->addSoundFile(loader);
        return;
    }
    default:
        return;
    }
}

void LoadingScreen::advance(LoadList& list) {
    if (phase >= NoPhase)
        return;
    if (isFolderPhase(phase)) {
        const std::vector<FilePath>& folders = foldersOf(list, phase);
        // Example: folders with 2, 0 and 1 files go (0,0), (0,1), then skip to (2,0), then past
        // the end into the next phase.
        ++fileIndex;
        if (fileIndex >= folders[static_cast<std::size_t>(listIndex)].getNumChildren()) {
            fileIndex = 0;
            ++listIndex;
            skipEmptyFolders(list);
        }
        if (listIndex >= static_cast<int>(folders.size()))
            enterPhase(list, phase + 1);
        return;
    }
    // Other phases step through their list and end at its size.
    ++listIndex;
    int listSize = itemsInPhase(list, phase);
    if (listIndex >= listSize)
        enterPhase(list, phase + 1);
}

void LoadingScreen::decayCells() {
    for (float& light : cells) {
        if (light > 0.0f) {
            light -= decayStep;
            if (light < 0.0f)
                light = 0.0f;
        }
    }
}

void LoadingScreen::moveSpiral() {
    // totalItems is at least 1 here, so progress lies in 0..1; the spiral walks toward it in 0.02
    // steps, lighting every point along the way and decaying the grid after each.
    float progress = static_cast<float>(loadedItems) / static_cast<float>(totalItems);
    while (spiralPosition < progress) {
        spiralPosition += spiralStep;
        if (spiralPosition > progress)
            spiralPosition = progress;
        float angle = spiralPosition * 2.0f * pi * spiralTurns;
        float radius = spiralRadius * spiralPosition;
        int column = static_cast<int>(spiralCentreColumn + radius * std::sin(angle));
        int row = static_cast<int>(spiralCentreRow + radius * std::cos(angle));
        // Example: at position 1 the angle is 8π, so sin is 0 and cos is 1, giving column 8, row
        // 8.
        cells[row * columns + column] = 1.0f;
        // The neighbours glow at half strength where they lie on the grid.
        auto glow = [this](int index) {
            cells[index] += 0.5f;
            if (cells[index] > 1.0f)
                cells[index] = 1.0f;
        };
        // Neighbours off the grid are skipped.
        if (row >= 1)
            glow((row - 1) * columns + column);
        if (row <= rows - 2)
            glow((row + 1) * columns + column);
        if (column >= 1)
            glow(row * columns + column - 1);
        if (column <= columns - 2)
            glow(row * columns + column + 1);
        decayCells();
    }
}

void LoadingScreen::draw(const std::shared_ptr<Drawer>& drawer, float) {
    LoadList& list = *getLoadList();
    // loadedItems of 0 marks the first draw; with an empty list the fade starts at once, and
    // setting both counts to 1 keeps later draws from counting again.
    if (loadedItems <= 0) {
        countItems(list);
        if (phase == NoPhase) {
            fade += fadeStep;
            loadedItems = 1;
            totalItems = 1;
        }
    }

    const TwoFloats area = drawer->getDrawingAreaSize();
    drawer->fillRect(TwoFloats(0.0f, 0.0f), area, backgroundColour, 1.0f);

    const float cellWidth = area.x / columns;
    const float cellHeight = area.y / rows;
    for (int row = 0; row < rows; ++row) {
        for (int column = 0; column < columns; ++column) {
            const float light = cells[row * columns + column];
            // A cell's square and alpha both scale with its light, so an unlit cell draws with
            // zero size.
            TwoFloats size(light * cellWidth, light * cellHeight);
            TwoFloats centre((column + 0.5f) * cellWidth, (row + 0.5f) * cellHeight);
            drawer->fillRect(centre - size * 0.5f, size,
                             unlitColour * (1.0f - light) + litColour * light, light);
        }
    }
    // Each cell fades after it was drawn at its light.
    decayCells();

    // Items load only while no fade is running, one per frame.
    if (fade <= 0.0f) {
        loadCurrentItem(list, *drawer);
        advance(list);
        ++loadedItems;
        // The fade begins on the frame that loads the last item.
        if (loadedItems >= totalItems)
            fade += fadeStep;
        moveSpiral();
    }

    if (fade > 0.0f) {
        drawer->fillRect(TwoFloats(0.0f, 0.0f), area, fadeColour, fade);
        fade += fadeStep;
        if (fade >= 1.0f) {
            // Destroys this screen: nothing of it may be touched afterwards.
            changeState(L"-start state-", L"");
            return;
        }
    }
}

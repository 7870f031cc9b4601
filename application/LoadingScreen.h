#pragma once

#include "application/GameState.h"
#include "helper/Colour.h"

#include <memory>
#include <string>

class Drawer;
class LoadList;
class Sounder;

// The first state of every run: loads the LoadList one item per frame while
// a 16 x 9 grid of squares lights up along an outward spiral, then fades to
// a colour and switches to "-start state-".
class LoadingScreen : public GameState {
public:
    static constexpr int columns = 16;
    static constexpr int rows = 9;
    static constexpr int cellCount = columns * rows;
    // Phases follow the order of the LoadList's lists; noPhase means none.
    enum Phase {
        Atlases = 0,
        Images = 1,
        ImageFolders = 2,
        Shaders = 3,
        Fonts = 4,
        SoundFiles = 5,
        SoundFolders = 6,
        NoPhase = 7
    };

    // The one creator the application uses directly; it is not registered
    // under a name.
    static GameStateCreator<LoadingScreen> creator;

    LoadingScreen(Application* application, const std::shared_ptr<Sounder>& sounder);

    // Background, lit square, unlit square, fade; red, green, blue each.
    void setColours(float backR, float backG, float backB, float litR, float litG, float litB,
                    float unlitR, float unlitG, float unlitB, float fadeR, float fadeG,
                    float fadeB);

    void draw(const std::shared_ptr<Drawer>& drawer, float stepFraction) override;
    std::wstring getName() override;

    int getTotalItems() const { return totalItems; }
    int getLoadedItems() const { return loadedItems; }
    int getPhase() const { return phase; }
    float getFade() const { return fade; }
    float getSpiralPosition() const { return spiralPosition; }
    float getCell(int column, int row) const { return cells[row * columns + column]; }

private:
    void countItems(LoadList& list);
    // Items the list of a phase holds; for a folder phase, the files of all
    // its folders.
    int itemsInPhase(LoadList& list, int listPhase) const;
    // The first phase from first on that has an item, positioned on its
    // first item; NoPhase when none is left.
    void enterPhase(LoadList& list, int first);
    // From folder listIndex on, the first folder that has a file.
    void skipEmptyFolders(LoadList& list);
    void loadCurrentItem(LoadList& list, Drawer& drawer);
    void advance(LoadList& list);
    void moveSpiral();
    void decayCells();

    int totalItems = 0;
    int loadedItems = 0;
    int phase = NoPhase;
    int listIndex = 0;
    int fileIndex = 0;
    std::shared_ptr<Sounder> sounder;
    Colour backgroundColour = Colour(0.0f, 0.0f, 0.0f);
    Colour litColour = Colour(1.0f, 0.5f, 0.5f);
    Colour unlitColour = Colour(0.0f, 0.0f, 1.0f);
    Colour fadeColour = Colour(0.0f, 0.0f, 0.0f);
    float cells[cellCount] = {};
    float spiralPosition = 0.0f;
    float fade = 0.0f;
};

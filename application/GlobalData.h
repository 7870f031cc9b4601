#pragma once

// The application-wide game data object; the game derives its own.
class GlobalData {
public:
    virtual ~GlobalData();
};

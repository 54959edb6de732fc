// IKQConsoleScreen: the on-screen console as the root container drives it: its debug
// keyboard is read once a frame, whether or not it shows.
#pragma once

class IKQConsoleScreen {
public:
    virtual ~IKQConsoleScreen() = default;
    virtual void HandleKeyboard() = 0;
};

#pragma once
// Fontconfig's set-up, in a thread of its own while the application starts. Before the first
// text is measured, fontconfig reads its configuration (some forty XML files) and the caches of
// every installed font: about five milliseconds that the start would otherwise spend waiting,
// right when the main window is built. Done beside QApplication's own start and the register's
// opening, the main window finds it finished. Fontconfig makes its configuration once, however
// many threads ask for it, so the window never waits for more than what is left of it.
// Where the platform has no fontconfig (Windows) it does nothing.

#include <thread>

namespace offertix {

class CaratteriInDisparte {
public:
    CaratteriInDisparte();
    // Waits for the set-up, if it still runs.
    ~CaratteriInDisparte();
    CaratteriInDisparte(const CaratteriInDisparte&) = delete;
    CaratteriInDisparte& operator=(const CaratteriInDisparte&) = delete;

    // Waits for the set-up: called before the first window is built.
    void attendi();

private:
    std::thread m_filo;
};

} // namespace offertix

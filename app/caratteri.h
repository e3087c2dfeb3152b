#pragma once
// Fontconfig's set-up, in a thread of its own while the application starts. Before the first
// text is measured, fontconfig reads its configuration (some forty XML files) and the caches of
// every installed font: about three milliseconds that the start would otherwise spend waiting,
// right when the main window is built. Done beside QApplication's own start and the register's
// opening, the main window finds it finished. Fontconfig makes its configuration once, however
// many threads ask for it, so the window never waits for more than what is left of it.
// Where the platform has no fontconfig (Windows) it does nothing.

#include <atomic>
#include <thread>

namespace offertix {

class CaratteriInDisparte {
public:
    CaratteriInDisparte();
    // Waits for the set-up, if it still runs, and for the thread's end.
    ~CaratteriInDisparte();
    CaratteriInDisparte(const CaratteriInDisparte&) = delete;
    CaratteriInDisparte& operator=(const CaratteriInDisparte&) = delete;

    // Waits for the set-up: called before the first window is built. Not for the thread's end,
    // which comes a while after (the thread gives its memory back): the set-up is what counts.
    void attendi();

private:
    std::atomic<bool> m_fatta{false};
    std::thread m_filo;
};

} // namespace offertix

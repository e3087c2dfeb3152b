#pragma once
// A thread for work meant to run beside the caller, at once. Linux may queue a new thread on
// the processor of the thread that made it, with the other processors idle, until a balancer
// moves it: a burst of work in the caller (QApplication loading its plugins, say) then delays
// the new thread by as long, and what was meant to run beside it runs after it. Here the new
// thread starts on another processor than the caller's, and once running it may move as any
// other. With one processor, or elsewhere than on Linux, it is a plain std::thread.

#include <functional>
#include <thread>

namespace offertix {

std::thread filoAccanto(std::function<void()> lavoro);

} // namespace offertix

#include "core/filoaccanto.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <atomic>
#include <memory>
#include <pthread.h>
#include <sched.h>
#endif

namespace offertix {

std::thread filoAccanto(std::function<void()> lavoro) {
#ifdef Q_OS_LINUX
    cpu_set_t ammessi;
    CPU_ZERO(&ammessi);
    const int qui = sched_getcpu();
    const bool spostabile = sched_getaffinity(0, sizeof ammessi, &ammessi) == 0 && qui >= 0 &&
                            qui < CPU_SETSIZE && CPU_ISSET(qui, &ammessi) && CPU_COUNT(&ammessi) > 1;
    if (!spostabile)
        return std::thread(std::move(lavoro));
    cpu_set_t altri = ammessi;
    CPU_CLR(qui, &altri);
    // The thread gives itself back every processor only after it has been kept off this one, so
    // that the restriction never comes after it and stays.
    auto tenuto = std::make_shared<std::atomic<bool>>(false);
    std::thread filo([lavoro = std::move(lavoro), ammessi, tenuto] {
        while (!tenuto->load(std::memory_order_acquire))
            std::this_thread::yield();
        pthread_setaffinity_np(pthread_self(), sizeof ammessi, &ammessi);
        lavoro();
    });
    pthread_setaffinity_np(filo.native_handle(), sizeof altri, &altri);
    tenuto->store(true, std::memory_order_release);
    return filo;
#else
    return std::thread(std::move(lavoro));
#endif
}

} // namespace offertix

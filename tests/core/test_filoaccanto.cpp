// A thread started beside its caller: the work runs once, on another processor than the
// caller's when the caller may run on more than one, and once running the thread may run
// wherever its caller may. The caller here is held on two processors and kept busy, as the
// program's main thread is while QApplication starts, so where the thread starts is the
// function's doing.

#include "core/filoaccanto.h"

#include <QTest>
#include <atomic>
#include <chrono>

#ifdef Q_OS_LINUX
#include <pthread.h>
#include <sched.h>
#endif

using namespace offertix;

class TestFiloAccanto : public QObject {
    Q_OBJECT
private slots:
    void lavoroUnaVolta();
    void suUnAltroProcessoreEPoiLibero();
};

void TestFiloAccanto::lavoroUnaVolta() {
    std::atomic<int> volte{0};
    std::thread filo = filoAccanto([&] { ++volte; });
    QVERIFY(filo.joinable());
    filo.join();
    QCOMPARE(volte.load(), 1);
}

void TestFiloAccanto::suUnAltroProcessoreEPoiLibero() {
#ifndef Q_OS_LINUX
    QSKIP("Where a thread starts is only chosen on Linux");
#else
    cpu_set_t prima;
    QCOMPARE(sched_getaffinity(0, sizeof prima, &prima), 0);
    if (CPU_COUNT(&prima) < 2)
        QSKIP("One processor only: the thread starts where it can");
    // The caller's processors as they were, whatever the case's end.
    struct Ripristina {
        cpu_set_t insieme;
        ~Ripristina() { sched_setaffinity(0, sizeof insieme, &insieme); }
    } ripristina{prima};
    // The caller on two processors, running on the first.
    int qui = -1, altro = -1;
    for (int i = 0; i < CPU_SETSIZE && altro < 0; ++i)
        if (CPU_ISSET(i, &prima))
            (qui < 0 ? qui : altro) = i;
    cpu_set_t solo;
    CPU_ZERO(&solo);
    CPU_SET(qui, &solo);
    QCOMPARE(sched_setaffinity(0, sizeof solo, &solo), 0);
    cpu_set_t due = solo;
    CPU_SET(altro, &due);
    QCOMPARE(sched_setaffinity(0, sizeof due, &due), 0);
    QCOMPARE(sched_getcpu(), qui);

    std::atomic<int> dove{-1};
    cpu_set_t visti;
    CPU_ZERO(&visti);
    std::thread filo = filoAccanto([&] {
        pthread_getaffinity_np(pthread_self(), sizeof visti, &visti);
        dove.store(sched_getcpu(), std::memory_order_release);
    });
    // Busy until the thread has run, as the main thread is while the application starts.
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (dove.load(std::memory_order_acquire) < 0 && std::chrono::steady_clock::now() < limite) {
    }
    const int ancoraQui = sched_getcpu();
    filo.join();
    if (ancoraQui != qui)
        QSKIP("The caller moved while it waited");
    QCOMPARE(dove.load(), altro);
    QVERIFY(CPU_EQUAL(&visti, &due));
#endif
}

QTEST_GUILESS_MAIN(TestFiloAccanto)
#include "test_filoaccanto.moc"

#include "store/verificaindisparte.h"

#include "core/filoaccanto.h"
#include "store/motorefile.h"

#include <QCoreApplication>
#include <QFile>
#include <QMetaObject>
#include <QPointer>
#include <condition_variable>
#include <mutex>
#include <thread>
#ifdef OFFERTIX_SQLITE_DIRETTO
#include <sqlite3.h>
#endif

namespace offertix {

// What the thread and the owner share. The owner's side (vivo, concluso) is only touched in the
// owner's thread; the rest under the mutex.
struct VerificaInDisparte::Condiviso {
    std::mutex mutex;
    std::condition_variable finita;
    bool pronto = false;
    Risultato risultato;
#ifdef OFFERTIX_SQLITE_DIRETTO
    sqlite3* db = nullptr; // open while the thread checks: the owner may interrupt it
#endif
    bool interrotto = false;
    // The check's go-ahead and its query of revisions, under the mutex.
    bool via = false;
    QByteArray revisioniMancanti;
    std::condition_variable avanti;
    // The list, under the mutex.
    bool elencoFatto = false;
    bool elencoPreso = false;
    std::optional<ElencoCompatto> elenco;
    std::thread filo;
    // The owner's thread only.
    bool vivo = true;
    std::function<void()> concluso;
    std::function<void()> elencoPronto;
};

namespace {

// Calls, in the owner's thread, what waits for the list, once.
void avvisaElenco(const std::shared_ptr<VerificaInDisparte::Condiviso>& c, QCoreApplication* app) {
    if (!app)
        return;
    QMetaObject::invokeMethod(
        app,
        [c] {
            if (!c->vivo || !c->elencoPronto)
                return;
            const auto fatto = std::move(c->elencoPronto);
            c->elencoPronto = nullptr;
            fatto();
        },
        Qt::QueuedConnection);
}

} // namespace

#ifdef OFFERTIX_SQLITE_DIRETTO
namespace {

using Risultato = VerificaInDisparte::Risultato;
using Stato = VerificaInDisparte::Stato;

bool malformato(int codice) {
    const int primario = codice & 0xff;
    return primario == SQLITE_CORRUPT || primario == SQLITE_NOTADB;
}

Risultato verifica(sqlite3* db, const QByteArray& revisioniMancanti) {
    Risultato r;
    sqlite3_stmt* s = nullptr;
    int rc = sqlite3_prepare_v2(db, "PRAGMA quick_check(100)", -1, &s, nullptr);
    if (rc == SQLITE_OK) {
        while ((rc = sqlite3_step(s)) == SQLITE_ROW) {
            const auto* testo = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
            if (!testo || qstrcmp(testo, "ok") != 0)
                ++r.guasti;
        }
    }
    sqlite3_finalize(s);
    if (rc != SQLITE_DONE) {
        r.stato = malformato(rc) ? Stato::Danneggiato : Stato::NonEseguita;
        r.motivo = QString::fromUtf8(sqlite3_errmsg(db));
        return r;
    }
    r.stato = r.guasti > 0 ? Stato::Danneggiato : Stato::Integro;
    if (r.stato != Stato::Integro || revisioniMancanti.isEmpty())
        return r;
    // Whether the migration of old summaries has work to do; when the look fails, the owner
    // looks again itself.
    r.revisioniDaFare = true;
    if (sqlite3_prepare_v2(db, revisioniMancanti.constData(), -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        r.revisioniDaFare = sqlite3_column_int64(s, 0) > 0;
    sqlite3_finalize(s);
    return r;
}

} // namespace
#endif

void VerificaInDisparte::procedi(const QString& revisioniMancanti, std::function<void()> concluso) {
    m_condiviso->concluso = std::move(concluso);
    {
        std::lock_guard<std::mutex> l(m_condiviso->mutex);
        m_condiviso->revisioniMancanti = revisioniMancanti.toUtf8();
        m_condiviso->via = true;
    }
    m_condiviso->avanti.notify_all();
}

std::unique_ptr<VerificaInDisparte> VerificaInDisparte::avviaElenco(const QString& percorso) {
#ifdef OFFERTIX_SQLITE_DIRETTO
    if (sqlite3_threadsafe() == 0)
        return nullptr;
    std::unique_ptr<VerificaInDisparte> v(new VerificaInDisparte);
    auto c = std::make_shared<Condiviso>();
    v->m_condiviso = c;
    // The event loop to report in: the application's, when there is one.
    QPointer<QCoreApplication> app = QCoreApplication::instance();
    c->filo = filoAccanto([c, app, nome = QFile::encodeName(percorso)] {
        // The list is there (or known missing) before the check starts.
        const auto fineElenco = [&](std::optional<ElencoCompatto> letto) {
            {
                std::lock_guard<std::mutex> l(c->mutex);
                if (!c->elencoPreso)
                    c->elenco = std::move(letto);
                c->elencoFatto = true;
            }
            c->finita.notify_all();
            avvisaElenco(c, app.data());
        };
        Risultato r;
        sqlite3* db = nullptr;
        // Read-only, and never creating: the file is the one the owner has just opened.
        // Used by this thread alone (the owner only interrupts it, which SQLite allows from any
        // thread): no mutex around each call, a good part of a large list's reading.
        const int rc =
            sqlite3_open_v2(nome.constData(), &db, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr);
        if (rc != SQLITE_OK) {
            r.motivo = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
            sqlite3_close(db);
            fineElenco(std::nullopt);
        } else {
            // Another program writing the file holds it for a moment; the owner waits as long.
            sqlite3_busy_timeout(db, 10000);
            // The check walks each page once: a small cache is enough (as fast, on a register of
            // 100,000 models, as one of two megabytes), and the process stays small.
            sqlite3_exec(db, "PRAGMA cache_size = -64", nullptr, nullptr, nullptr);
            bool interrotto = false;
            {
                std::lock_guard<std::mutex> l(c->mutex);
                c->db = db;
                interrotto = c->interrotto;
            }
            std::optional<ElencoCompatto> letto;
            if (!interrotto) {
                letto.emplace();
                if (!MotoreFile::leggiElenco(db, *letto))
                    letto.reset();
            }
            fineElenco(std::move(letto));
            // The check once the owner has accepted the file.
            QByteArray sql;
            {
                std::unique_lock<std::mutex> l(c->mutex);
                c->avanti.wait(l, [&] { return c->via || c->interrotto; });
                interrotto = c->interrotto;
                sql = c->revisioniMancanti;
            }
            if (!interrotto)
                r = verifica(db, sql);
            {
                std::lock_guard<std::mutex> l(c->mutex);
                c->db = nullptr;
            }
            sqlite3_close(db);
        }
        {
            std::lock_guard<std::mutex> l(c->mutex);
            c->risultato = r;
            c->pronto = true;
        }
        c->finita.notify_all();
        if (app)
            QMetaObject::invokeMethod(
                app.data(),
                [c] {
                    if (c->vivo && c->concluso)
                        c->concluso();
                },
                Qt::QueuedConnection);
    });
    return v;
#else
    Q_UNUSED(percorso);
    return nullptr;
#endif
}

VerificaInDisparte::Risultato VerificaInDisparte::attendi() {
    std::unique_lock<std::mutex> l(m_condiviso->mutex);
    m_condiviso->finita.wait(l, [this] { return m_condiviso->pronto; });
    return m_condiviso->risultato;
}

bool VerificaInDisparte::elencoInLettura() const {
    std::lock_guard<std::mutex> l(m_condiviso->mutex);
    return !m_condiviso->elencoFatto && !m_condiviso->elencoPreso;
}

void VerificaInDisparte::quandoElencoPronto(std::function<void()> fatto) {
    m_condiviso->elencoPronto = std::move(fatto);
    bool fatta;
    {
        std::lock_guard<std::mutex> l(m_condiviso->mutex);
        fatta = m_condiviso->elencoFatto;
    }
    // Already there: the thread's call may have gone by before anything waited.
    if (fatta)
        avvisaElenco(m_condiviso, QCoreApplication::instance());
}

std::optional<ElencoCompatto> VerificaInDisparte::prendiElenco() {
    std::unique_lock<std::mutex> l(m_condiviso->mutex);
    if (m_condiviso->elencoPreso)
        return std::nullopt;
    m_condiviso->finita.wait(l, [this] { return m_condiviso->elencoFatto; });
    m_condiviso->elencoPreso = true;
    std::optional<ElencoCompatto> letto = std::move(m_condiviso->elenco);
    m_condiviso->elenco.reset();
    return letto;
}

void VerificaInDisparte::scartaElenco() {
    std::lock_guard<std::mutex> l(m_condiviso->mutex);
    m_condiviso->elencoPreso = true;
    m_condiviso->elenco.reset();
}

VerificaInDisparte::~VerificaInDisparte() {
    if (!m_condiviso)
        return;
    m_condiviso->vivo = false;
    {
        std::lock_guard<std::mutex> l(m_condiviso->mutex);
        m_condiviso->interrotto = true;
#ifdef OFFERTIX_SQLITE_DIRETTO
        if (m_condiviso->db)
            sqlite3_interrupt(m_condiviso->db);
#endif
    }
    m_condiviso->avanti.notify_all();
    if (m_condiviso->filo.joinable())
        m_condiviso->filo.join();
}

} // namespace offertix

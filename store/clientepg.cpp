/*
 * Loads libpq at run time and offers its functions through a virtual interface. caricaDa() opens
 * the library, looks up each function into a table of pointers and gives that table to a
 * ClientePgCaricato, whose methods forward to it. The object is made only after the lookups have
 * passed their check, which is why the methods call their pointers without testing them. carica()
 * does this once with the platform's default name and shares the outcome.
 */
#include "store/clientepg.h"

#include "core/libreriacaricata.h"

namespace offertix {

namespace {

// The library's file as the system's loader finds it.
QString libreriaPredefinita() {
#ifdef Q_OS_WIN
    return QStringLiteral("libpq");
#else
    // The name carries the ABI version, as installed by the runtime package; a plain libpq.so
    // usually comes only with the development files.
    return QStringLiteral("libpq.so.5");
#endif
}

const char* const Pacchetto = "libpq5";

// The one back end: libpq's functions as the system's loader resolved them, called unchanged.
class ClientePgCaricato final : public ClientePg {
public:
    // decltype takes each signature from libpq's header without using the function, so nothing
    // here has to be linked. The leading :: is needed because the enclosing class has methods of
    // the same names.
    struct Funzioni {
        decltype(&::PQconninfoParse) PQconninfoParse;
        decltype(&::PQconninfoFree) PQconninfoFree;
        decltype(&::PQfreemem) PQfreemem;
        decltype(&::PQstatus) PQstatus;
        decltype(&::PQtransactionStatus) PQtransactionStatus;
        decltype(&::PQsocket) PQsocket;
        decltype(&::PQerrorMessage) PQerrorMessage;
        decltype(&::PQregisterEventProc) PQregisterEventProc;
        decltype(&::PQexecParams) PQexecParams;
        decltype(&::PQresultStatus) PQresultStatus;
        decltype(&::PQresultErrorField) PQresultErrorField;
        decltype(&::PQntuples) PQntuples;
        decltype(&::PQgetvalue) PQgetvalue;
        decltype(&::PQgetlength) PQgetlength;
        decltype(&::PQclear) PQclear;
    };

    explicit ClientePgCaricato(const Funzioni& f) : m_f(f) {}

    // The memory returned stays libpq's: the options go back through PQconninfoFree() and the text
    // in motivo through PQfreemem(), not through this program's own free or delete.
    PQconninfoOption* PQconninfoParse(const char* stringa, char** motivo) const override {
        return m_f.PQconninfoParse(stringa, motivo);
    }
    void PQconninfoFree(PQconninfoOption* opzioni) const override { m_f.PQconninfoFree(opzioni); }
    void PQfreemem(void* memoria) const override { m_f.PQfreemem(memoria); }
    ConnStatusType PQstatus(const PGconn* c) const override { return m_f.PQstatus(c); }
    PGTransactionStatusType PQtransactionStatus(const PGconn* c) const override {
        return m_f.PQtransactionStatus(c);
    }
    int PQsocket(const PGconn* c) const override { return m_f.PQsocket(c); }
    char* PQerrorMessage(const PGconn* c) const override { return m_f.PQerrorMessage(c); }
    int PQregisterEventProc(PGconn* c, PGEventProc procedura, const char* nome,
                            void* passaggio) const override {
        return m_f.PQregisterEventProc(c, procedura, nome, passaggio);
    }
    // The caller owns the result, including one that reports an error, and releases it with
    // PQclear(). Pointers got from PQgetvalue() point into it and end with it.
    PGresult* PQexecParams(PGconn* c, const char* comando, int parametri, const Oid* tipi,
                           const char* const* valori, const int* lunghezze, const int* formati,
                           int formatoRisultato) const override {
        return m_f.PQexecParams(c, comando, parametri, tipi, valori, lunghezze, formati, formatoRisultato);
    }
    ExecStatusType PQresultStatus(const PGresult* r) const override { return m_f.PQresultStatus(r); }
    char* PQresultErrorField(const PGresult* r, int campo) const override {
        return m_f.PQresultErrorField(r, campo);
    }
    int PQntuples(const PGresult* r) const override { return m_f.PQntuples(r); }
    char* PQgetvalue(const PGresult* r, int riga, int colonna) const override {
        return m_f.PQgetvalue(r, riga, colonna);
    }
    int PQgetlength(const PGresult* r, int riga, int colonna) const override {
        return m_f.PQgetlength(r, riga, colonna);
    }
    void PQclear(PGresult* r) const override { m_f.PQclear(r); }

private:
    // A copy, so the object does not depend on the table that caricaDa() fills on its stack.
    Funzioni m_f;
};

} // namespace

Esito<std::unique_ptr<ClientePg>> ClientePg::caricaDa(const QString& libreria) {
    // Never unloaded (LibreriaCaricata): the functions outlive the loader.
    LibreriaCaricata l(libreria, QStringLiteral("la libreria del client PostgreSQL"), Pacchetto);
    if (auto caricata = l.carica(); !caricata)
        return Errore{caricata.errore()};
    ClientePgCaricato::Funzioni f{};
    // The compiler cannot check the quoted name against the field beside it. A further function
    // needs a field in Funzioni, a forwarding method and a line here.
    l.prendi(f.PQconninfoParse, "PQconninfoParse");
    l.prendi(f.PQconninfoFree, "PQconninfoFree");
    l.prendi(f.PQfreemem, "PQfreemem");
    l.prendi(f.PQstatus, "PQstatus");
    l.prendi(f.PQtransactionStatus, "PQtransactionStatus");
    l.prendi(f.PQsocket, "PQsocket");
    l.prendi(f.PQerrorMessage, "PQerrorMessage");
    l.prendi(f.PQregisterEventProc, "PQregisterEventProc");
    l.prendi(f.PQexecParams, "PQexecParams");
    l.prendi(f.PQresultStatus, "PQresultStatus");
    l.prendi(f.PQresultErrorField, "PQresultErrorField");
    l.prendi(f.PQntuples, "PQntuples");
    l.prendi(f.PQgetvalue, "PQgetvalue");
    l.prendi(f.PQgetlength, "PQgetlength");
    l.prendi(f.PQclear, "PQclear");
    // One check after all the lookups takes the place of a test on each of them.
    if (auto tutte = l.completa(); !tutte)
        return Errore{tutte.errore()};
    return std::unique_ptr<ClientePg>(std::make_unique<ClientePgCaricato>(f));
}

Esito<const ClientePg*> ClientePg::carica() {
    // A local static is initialised once, even when several threads arrive together. A failure is
    // kept as well, so a library installed while the program runs is found only after a restart.
    static const Esito<std::unique_ptr<ClientePg>> caricato = caricaDa(libreriaPredefinita());
    if (!caricato)
        return Errore{caricato.errore()};
    // The static keeps ownership: callers borrow the pointer and must not delete it.
    return caricato->get();
}

} // namespace offertix

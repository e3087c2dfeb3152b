#pragma once
// PonteFinto: a stand-in for the FreeCAD bridge inside the test process, on a local socket.
// It speaks the bridge's protocol (one JSON request per line, one answer per request, handles
// per connection) over one body, and can misbehave on a chosen request: drop the connection,
// answer out of turn, answer garbage, answer twice, or never end its line. It records what it
// was asked, how many requests it read in one go, whether the hourglass showed, and the
// handles a connection still held when it closed.

#include <QHash>
#include <QLocalServer>
#include <QSet>
#include <QStringList>
#include <optional>
#include <vector>

class QLocalSocket;

namespace offertix {

class PonteFinto : public QObject {
    Q_OBJECT

public:
    enum class Guasto { Nessuno, Cade, IdSbagliato, RigaGuasta, RispostaInPiu, RigaSenzaFine };

    explicit PonteFinto(const QString& percorso);
    ~PonteFinto() override;

    bool inAscolto() const { return m_server.isListening(); }

    // The body served.
    bool documento = true;
    std::optional<double> volumeM3 = 0.002;
    std::vector<std::optional<double>> areeM2; // nullopt: that face's area fails
    QSet<int> facceGuaste;                     // from 1: that face cannot be had

    // The misbehaviour and the request it strikes: the n-th request (from 1) of that op.
    Guasto guasto = Guasto::Nessuno;
    QString guastoOp;
    int guastoVolta = 1;

    // What happened.
    QStringList richieste;       // "collega", "modelli(1)", "aree(1,256)", ...
    QStringList puntatori;       // per request: "clessidra" or "normale"
    int massimoLettoInsieme = 0; // most requests read in one go
    int facceChieste = 0;        // faces asked for in "aree" runs
    int areeChieste = 0;         // of those, the faces obtained, whose area was asked
    int aperte = 0;
    int chiuse = 0;
    int manigliePerse = 0; // handles still held by connections that closed

private:
    struct Connessione {
        QByteArray resto;
        QHash<qint64, QPair<QString, int>> oggetti; // handle -> kind and face index
        qint64 prossimo = 1000;
    };

    void nuova();
    void leggi(QLocalSocket* presa);
    // The answer to one request, or an empty array to drop the connection there.
    QByteArray servi(Connessione& c, const QByteArray& riga, bool& cade);

    QLocalServer m_server;
    QHash<QLocalSocket*, Connessione> m_connessioni;
    QHash<QString, int> m_volte;
};

} // namespace offertix

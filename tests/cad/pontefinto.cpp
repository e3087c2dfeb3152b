#include "tests/cad/pontefinto.h"

#include <QCursor>
#include <QGuiApplication>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalSocket>

namespace offertix {

namespace {

QByteArray oggetto(qint64 id, qint64 maniglia) {
    return "{\"id\":" + QByteArray::number(id) + ",\"ok\":true,\"oggetto\":" + QByteArray::number(maniglia) +
           "}\n";
}

QByteArray valore(qint64 id, double v) {
    return "{\"id\":" + QByteArray::number(id) + ",\"ok\":true,\"valore\":" + QByteArray::number(v, 'g', 17) +
           "}\n";
}

QByteArray niente(qint64 id) {
    return "{\"id\":" + QByteArray::number(id) + ",\"ok\":true}\n";
}

QByteArray errore(qint64 id, const char* testo) {
    return "{\"id\":" + QByteArray::number(id) + ",\"ok\":false,\"errore\":\"" + testo + "\"}\n";
}

} // namespace

PonteFinto::PonteFinto(const QString& percorso) {
    QLocalServer::removeServer(percorso);
    m_server.setSocketOptions(QLocalServer::UserAccessOption);
    connect(&m_server, &QLocalServer::newConnection, this, &PonteFinto::nuova);
    m_server.listen(percorso);
}

PonteFinto::~PonteFinto() {
    // The sockets go first, quietly: their disconnected() must not reach this half-gone object.
    for (QLocalSocket* presa : m_connessioni.keys()) {
        presa->disconnect(this);
        delete presa;
    }
    m_server.close();
}

void PonteFinto::nuova() {
    while (QLocalSocket* presa = m_server.nextPendingConnection()) {
        ++aperte;
        m_connessioni.insert(presa, Connessione{});
        connect(presa, &QLocalSocket::readyRead, this, [this, presa] { leggi(presa); });
        connect(presa, &QLocalSocket::disconnected, this, [this, presa] {
            ++chiuse;
            manigliePerse += int(m_connessioni.value(presa).oggetti.size());
            m_connessioni.remove(presa);
            presa->deleteLater();
        });
    }
}

void PonteFinto::leggi(QLocalSocket* presa) {
    if (!m_connessioni.contains(presa))
        return;
    Connessione& c = m_connessioni[presa];
    c.resto += presa->readAll();
    QByteArray risposte;
    int lette = 0;
    bool cade = false;
    qsizetype a;
    while (!cade && (a = c.resto.indexOf('\n')) >= 0) {
        const QByteArray riga = c.resto.left(a);
        c.resto.remove(0, a + 1);
        ++lette;
        risposte += servi(c, riga, cade);
    }
    massimoLettoInsieme = std::max(massimoLettoInsieme, lette);
    presa->write(risposte);
    if (cade)
        presa->disconnectFromServer(); // after what was answered has been written
    else
        presa->flush();
}

QByteArray PonteFinto::servi(Connessione& c, const QByteArray& riga, bool& cade) {
    const QJsonObject r = QJsonDocument::fromJson(riga).object();
    const qint64 id = r.value(QLatin1String("id")).toInteger(-1);
    const QString op = r.value(QLatin1String("op")).toString();
    const qint64 maniglia = r.value(QLatin1String("oggetto")).toInteger(-1);
    const auto argomento = [&](const char* nome) { return r.value(QLatin1String(nome)).toInteger(-1); };

    QString nota = op;
    if (op == QLatin1String("modelli") || op == QLatin1String("faccia"))
        nota += QStringLiteral("(%1)").arg(argomento("indice"));
    if (op == QLatin1String("facce"))
        nota += QStringLiteral("(%1)").arg(argomento("argomento"));
    if (op == QLatin1String("aree"))
        nota += QStringLiteral("(%1,%2)").arg(argomento("da")).arg(argomento("quante"));
    richieste << nota;
    const QCursor* cursore = QGuiApplication::overrideCursor();
    puntatori << (cursore && cursore->shape() == Qt::WaitCursor ? QStringLiteral("clessidra")
                                                                : QStringLiteral("normale"));

    if (guasto != Guasto::Nessuno && op == guastoOp && ++m_volte[op] == guastoVolta) {
        switch (guasto) {
        case Guasto::Cade:
            cade = true;
            return {};
        case Guasto::IdSbagliato:
            return niente(id + 1);
        case Guasto::RigaGuasta:
            return "non sono json\n";
        case Guasto::RigaSenzaFine:
            return QByteArray(70 * 1024, 'x');
        case Guasto::RispostaInPiu:
        case Guasto::Nessuno:
            break;
        }
    }
    const bool inPiu = guasto == Guasto::RispostaInPiu && op == guastoOp && m_volte.value(op) == guastoVolta;

    const auto nuovo = [&](const QString& tipo, int indice = 0) {
        const qint64 h = c.prossimo;
        c.prossimo += 7; // handles are the bridge's business: never in steps of one
        c.oggetti.insert(h, {tipo, indice});
        return oggetto(id, h);
    };
    const auto di = [&](const char* tipo) {
        const auto it = c.oggetti.constFind(maniglia);
        return it != c.oggetti.cend() && it->first == QLatin1String(tipo);
    };

    QByteArray risposta;
    if (op == QLatin1String("collega"))
        risposta = nuovo(QStringLiteral("applicazione"));
    else if (op == QLatin1String("documentoAttivo") && di("applicazione") && documento)
        risposta = nuovo(QStringLiteral("documento"));
    else if (op == QLatin1String("modelli") && di("documento") && argomento("indice") == 1)
        risposta = nuovo(QStringLiteral("modello"));
    else if (op == QLatin1String("corpo") && di("modello"))
        risposta = nuovo(QStringLiteral("corpo"));
    else if (op == QLatin1String("volume") && di("corpo") && volumeM3)
        risposta = valore(id, *volumeM3);
    else if (op == QLatin1String("facce") && di("corpo") && argomento("argomento") == 1)
        risposta = nuovo(QStringLiteral("facce"));
    else if (op == QLatin1String("conta") && di("facce"))
        risposta = valore(id, double(areeM2.size()));
    else if (op == QLatin1String("faccia") && di("facce")) {
        const qint64 i = argomento("indice");
        if (i >= 1 && i <= qint64(areeM2.size()) && !facceGuaste.contains(int(i)))
            risposta = nuovo(QStringLiteral("faccia"), int(i));
    } else if (op == QLatin1String("area") && di("faccia")) {
        const auto a = areeM2[size_t(c.oggetti.value(maniglia).second - 1)];
        if (a)
            risposta = valore(id, *a);
    } else if (op == QLatin1String("aree") && di("facce") && argomento("quante") >= 1) {
        // Each face of the run: taken, measured, let go of, its outcome its own.
        QByteArray elenco;
        for (qint64 i = argomento("da"); i < argomento("da") + argomento("quante"); ++i) {
            if (!elenco.isEmpty())
                elenco += ',';
            ++facceChieste;
            if (i < 1 || i > qint64(areeM2.size()) || facceGuaste.contains(int(i))) {
                elenco += R"({"passo":"faccia","errore":"no"})";
                continue;
            }
            ++areeChieste;
            const auto a = areeM2[size_t(i - 1)];
            elenco += a ? QByteArray::number(*a, 'g', 17) : QByteArray(R"({"passo":"area","errore":"no"})");
        }
        risposta = "{\"id\":" + QByteArray::number(id) + ",\"ok\":true,\"aree\":[" + elenco + "]}\n";
    } else if (op == QLatin1String("rilascia") && c.oggetti.remove(maniglia)) {
        risposta = niente(id);
    }
    if (risposta.isEmpty())
        risposta = errore(id, "no");
    return inPiu ? risposta + risposta : risposta;
}

} // namespace offertix

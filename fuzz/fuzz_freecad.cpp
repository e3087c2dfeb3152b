// The FreeCAD client reading the bridge's answers: a server on a socket of this process answers
// each request line with the next line of the input and hangs up when the input is spent, while
// the client walks the whole chain (attach, document, model, body, volume, faces, count, areas).
// Nothing crashes, and every call comes back.

#include "cad/automazionefreecad.h"

#include <QGuiApplication>
#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>

using namespace offertix;
using namespace offertix::cad;

namespace {

QTemporaryDir* cartella = nullptr;
QLocalServer* server = nullptr;
QList<QByteArray> risposte;

void servi(QLocalSocket* presa) {
    QObject::connect(presa, &QLocalSocket::readyRead, presa, [presa] {
        QByteArray richieste = presa->readAll();
        for (qsizetype i = 0; i < richieste.count('\n'); ++i) {
            if (risposte.isEmpty()) {
                presa->disconnectFromServer();
                return;
            }
            presa->write(risposte.takeFirst());
            // The client waits without a time limit for an answer that is on its way, as it
            // should for FreeCAD: a bridge with nothing more to say hangs up.
            if (risposte.isEmpty()) {
                presa->flush();
                presa->disconnectFromServer();
                return;
            }
        }
    });
    QObject::connect(presa, &QLocalSocket::disconnected, presa, &QObject::deleteLater);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication app(*argc, *argv);
    cartella = new QTemporaryDir;
    server = new QLocalServer;
    server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!server->listen(cartella->filePath(QStringLiteral("ponte"))))
        std::abort();
    QObject::connect(server, &QLocalServer::newConnection, [] {
        while (QLocalSocket* presa = server->nextPendingConnection())
            servi(presa);
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* dati, size_t n) {
    const QByteArray tutto(reinterpret_cast<const char*>(dati), qsizetype(n));
    risposte.clear();
    qsizetype inizio = 0;
    while (inizio < tutto.size()) {
        qsizetype fine = tutto.indexOf('\n', inizio);
        fine = fine < 0 ? tutto.size() : fine + 1;
        risposte << tutto.mid(inizio, fine - inizio);
        inizio = fine;
    }
    AutomazioneFreeCAD cad(server->fullServerName());
    const auto o = [](const std::optional<Oggetto>& v) { return v.value_or(Oggetto{1}); };
    const auto applicazione = cad.collega();
    if (applicazione) {
        const auto documento = o(cad.documentoAttivo(*applicazione));
        const auto corpo = o(cad.corpo(o(cad.modelli(documento, 1))));
        (void)cad.volume(corpo);
        const auto facce = o(cad.facce(corpo, 1));
        const qint32 quante = qBound(0, cad.conta(facce).value_or(0), 64);
        (void)cad.aree(facce, quante);
        cad.rilascia(corpo);
    }
    return 0;
}

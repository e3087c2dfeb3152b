#pragma once
// The typical quote of the tests: the amounts the end-to-end test stores for its model
// "Coperchio L'arco" (code 1), the shop's details and the customer's. A logo drawn here.

#include "quote/documentoofferta.h"

#include <QBuffer>
#include <QImage>
#include <QPainter>

namespace offertix::Tipica {

// A 600 x 240 pixel PNG at 300 dpi: printed 50.8 mm wide.
inline QByteArray logoPng() {
    QImage img(600, 240, QImage::Format_RGB32);
    img.fill(Qt::white);
    img.setDotsPerMeterX(11811);
    img.setDotsPerMeterY(11811);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setBrush(QColor(20, 70, 140));
    p.setPen(Qt::NoPen);
    p.drawRoundedRect(QRectF(10, 10, 220, 220), 30, 30);
    p.setBrush(QColor(230, 120, 20));
    p.drawEllipse(QRectF(260, 40, 160, 160));
    p.setBrush(QColor(20, 70, 140));
    p.drawRect(QRectF(450, 40, 140, 160));
    p.end();
    QByteArray dati;
    QBuffer b(&dati);
    b.open(QIODevice::WriteOnly);
    img.save(&b, "PNG");
    return dati;
}

inline QByteArray logoSvg() {
    return QByteArrayLiteral(
        "<svg xmlns='http://www.w3.org/2000/svg' width='200' height='80' viewBox='0 0 200 80'>"
        "<rect x='2' y='2' width='76' height='76' rx='10' fill='#14468c'/>"
        "<circle cx='130' cy='40' r='36' fill='#e67814'/></svg>");
}

inline RigaAzienda azienda() {
    RigaAzienda a;
    a.nome = QStringLiteral("Stampi Ferraresi S.r.l.");
    a.indirizzo = QStringLiteral("Via dell'Industria 12\n44122 Ferrara (FE)");
    a.partitaIva = QStringLiteral("IT01234567890");
    a.telefono = QStringLiteral("0532 123456");
    a.email = QStringLiteral("preventivi@stampiferraresi.it");
    a.logo = logoPng();
    a.condizioni = QStringLiteral(
        "Prezzi in euro, IVA esclusa. Pagamento: 30% all'ordine, saldo alla consegna.\n"
        "Consegna: 8 settimane dall'approvazione dei disegni. Resa franco nostro stabilimento.");
    return a;
}

inline RigaOfferta offerta() {
    RigaOfferta o;
    o.codice = 1;
    o.cliente = QStringLiteral("Plastiche Rossi S.p.A.\nVia Emilia 45\n40100 Bologna (BO)");
    o.riferimento = QStringLiteral("RdO 118/2026");
    o.data = QDate(2026, 3, 9);
    o.validita = 30;
    o.note =
        QStringLiteral("Stampo a una cavità, acciaio 1.2311 bonificato.\nCampionatura inclusa: 50 pezzi.");
    o.dettagliato = true;
    return o;
}

// The Totali row the end-to-end test stores: v1 .. v11.
inline Riga totali() {
    const double v[11] = {209.54, 350, 343.2, 1269.6, 360, 650, 165.117, 120, 3467.457, 330.234, 3797.691};
    Riga r;
    for (int i = 0; i < 11; ++i)
        r.insert(QStringLiteral("v%1").arg(i + 1), v[i]);
    return r;
}

inline ContenutoOfferta contenuto(std::function<QString(const QString&)> didascalia) {
    return ContenutoOfferta{azienda(), offerta(), QStringLiteral("Coperchio L'arco"), totali(),
                            std::move(didascalia)};
}

} // namespace offertix::Tipica

// The module offertix-stampa.so (see modulostampa.h): the printer, its two system dialogs and
// the SVG logo's renderer.

#include "quote/modulostampa.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#ifndef OFFERTIX_SENZA_SVG
#include <QSvgRenderer>
#endif

QPrinter* offertix_stampa_stampante(const QPageLayout& pagina, const QString& nome) {
    auto* stampante = new QPrinter(QPrinter::HighResolution);
    stampante->setPageLayout(pagina);
    if (!nome.isEmpty())
        stampante->setDocName(nome);
    return stampante;
}

void offertix_stampa_elimina(QPrinter* stampante) {
    delete stampante;
}

QPagedPaintDevice* offertix_stampa_dispositivo(QPrinter* stampante) {
    return stampante;
}

bool offertix_stampa_dialogo(QWidget* finestra, QPrinter& stampante) {
    QPrintDialog dialogo(&stampante, finestra);
    dialogo.setWindowTitle(QStringLiteral("Stampa il preventivo"));
    return dialogo.exec() == QDialog::Accepted;
}

void offertix_stampa_anteprima(QWidget* finestra, const QPageLayout& pagina,
                               const std::function<void(QPrinter*)>& disegna) {
    QPrinter stampante(QPrinter::HighResolution);
    stampante.setPageLayout(pagina);
    QPrintPreviewDialog dialogo(&stampante, finestra);
    dialogo.setWindowTitle(QStringLiteral("Anteprima del preventivo"));
    QObject::connect(&dialogo, &QPrintPreviewDialog::paintRequested, &dialogo, disegna);
    dialogo.exec();
}

#ifdef OFFERTIX_SENZA_SVG
// A build without Qt SVG reads no drawing; the logo says why before it gets here.
QSvgRenderer* offertix_svg_leggi(const QByteArray&) {
    return nullptr;
}

void offertix_svg_elimina(QSvgRenderer*) {}

void offertix_svg_misura(const QSvgRenderer*, QSizeF& pixel) {
    pixel = {};
}

void offertix_svg_disegna(QSvgRenderer*, QPainter&, const QRectF&) {}
#else
QSvgRenderer* offertix_svg_leggi(const QByteArray& dati) {
    auto* svg = new QSvgRenderer();
    if (!svg->load(dati) || !svg->isValid() || svg->viewBoxF().isEmpty()) {
        delete svg;
        return nullptr;
    }
    return svg;
}

void offertix_svg_elimina(QSvgRenderer* svg) {
    delete svg;
}

void offertix_svg_misura(const QSvgRenderer* svg, QSizeF& pixel) {
    pixel = svg->defaultSize().isEmpty() ? svg->viewBoxF().size() : QSizeF(svg->defaultSize());
}

void offertix_svg_disegna(QSvgRenderer* svg, QPainter& pittore, const QRectF& dove) {
    svg->render(&pittore, dove);
}
#endif

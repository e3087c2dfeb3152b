// The module offertix-stampa.so (see modulostampa.h): the printer, its two system dialogs and
// the SVG logo's renderer behind ModuloStampa.

#include "quote/modulostampa.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#ifndef OFFERTIX_SENZA_SVG
#include <QSvgRenderer>
#endif

namespace {

class StampaQt final : public offertix::ModuloStampa {
public:
    QPrinter* stampante(const QPageLayout& pagina, const QString& nome) const override {
        auto* stampante = new QPrinter(QPrinter::HighResolution);
        stampante->setPageLayout(pagina);
        if (!nome.isEmpty())
            stampante->setDocName(nome);
        return stampante;
    }

    void elimina(QPrinter* stampante) const override { delete stampante; }

    QPagedPaintDevice* dispositivo(QPrinter* stampante) const override { return stampante; }

    bool dialogo(QWidget* finestra, QPrinter& stampante) const override {
        QPrintDialog dialogo(&stampante, finestra);
        dialogo.setWindowTitle(QStringLiteral("Stampa il preventivo"));
        return dialogo.exec() == QDialog::Accepted;
    }

    void anteprima(QWidget* finestra, const QPageLayout& pagina,
                   const std::function<void(QPrinter*)>& disegna) const override {
        QPrinter stampante(QPrinter::HighResolution);
        stampante.setPageLayout(pagina);
        QPrintPreviewDialog dialogo(&stampante, finestra);
        dialogo.setWindowTitle(QStringLiteral("Anteprima del preventivo"));
        QObject::connect(&dialogo, &QPrintPreviewDialog::paintRequested, &dialogo, disegna);
        dialogo.exec();
    }

#ifdef OFFERTIX_SENZA_SVG
    // A build without Qt SVG reads no drawing; the logo says why before it gets here.
    QSvgRenderer* leggiSvg(const QByteArray&) const override { return nullptr; }
    void eliminaSvg(QSvgRenderer*) const override {}
    QSizeF misuraSvg(const QSvgRenderer*) const override { return {}; }
    void disegnaSvg(QSvgRenderer*, QPainter&, const QRectF&) const override {}
#else
    QSvgRenderer* leggiSvg(const QByteArray& dati) const override {
        auto* svg = new QSvgRenderer();
        if (!svg->load(dati) || !svg->isValid() || svg->viewBoxF().isEmpty()) {
            delete svg;
            return nullptr;
        }
        return svg;
    }

    void eliminaSvg(QSvgRenderer* svg) const override { delete svg; }

    QSizeF misuraSvg(const QSvgRenderer* svg) const override {
        return svg->defaultSize().isEmpty() ? svg->viewBoxF().size() : QSizeF(svg->defaultSize());
    }

    void disegnaSvg(QSvgRenderer* svg, QPainter& pittore, const QRectF& dove) const override {
        svg->render(&pittore, dove);
    }
#endif
};

} // namespace

extern "C" const offertix::ModuloStampa* offertix_modulo_stampa() {
    // Stateless: one for the process is all the callers ever need.
    static const StampaQt modulo;
    return &modulo;
}

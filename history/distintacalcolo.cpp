#include "history/distintacalcolo.h"

#include "history/spiegazione.h"
#include "quote/documentoofferta.h"
#include "quote/scritturapdf.h"
#include "ui/frmdettagliocalcolo.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QDateTime>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QPdfWriter>
#include <QSet>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

namespace offertix {

namespace {

constexpr double PuntiTesto = 9;
constexpr double PuntiPiede = 8;
const QString Riepilogo = QStringLiteral("Riepilogo");

QTextCharFormat carattere(double punti, bool grassetto = false, bool corsivo = false) {
    QTextCharFormat f;
    f.setFontPointSize(punti);
    f.setFontWeight(grassetto ? QFont::Bold : QFont::Normal);
    f.setFontItalic(corsivo);
    f.setForeground(Qt::black);
    return f;
}

// Where an operand's value came from, in words; a reading says that the revision keeps no name of
// the file it came from, so the reader does not look for one.
QString origine(const Traccia& traccia, const Operando& o) {
    switch (o.origine.tipo) {
    case Origine::Tipo::Campo:
        return o.passo >= 0 ? QStringLiteral("calcolato: %1").arg(traccia.passi().at(o.passo).formula)
                            : QStringLiteral("dato del foglio");
    case Origine::Tipo::Parametro:
        return QStringLiteral("parametro %1 del foglio parametri").arg(o.origine.parametro);
    case Origine::Tipo::Lettura:
        return QStringLiteral("lettura dal CAD o da file, file d'origine non noto");
    case Origine::Tipo::Pubblicato:
        return o.passo >= 0
                   ? QStringLiteral("da un altro foglio: %1").arg(traccia.passi().at(o.passo).formula)
                   : QStringLiteral("da un altro foglio");
    case Origine::Tipo::Costante:
        return QStringLiteral("costante del calcolo");
    case Origine::Tipo::Passo:
        return o.passo >= 0 ? QStringLiteral("passo intermedio: %1").arg(traccia.passi().at(o.passo).formula)
                            : QStringLiteral("passo intermedio");
    }
    return {};
}

// The sheet each step belongs to: a sheet's steps are named "Lavorazioni.txt35", the summary's
// bare; an intermediate step has no field and belongs to the step that uses it, which comes
// later in the trace, so the steps are walked from the last.
QStringList fogli(const Traccia& traccia) {
    const QList<Passo>& passi = traccia.passi();
    QStringList foglio(passi.size());
    for (qsizetype i = passi.size() - 1; i >= 0; --i) {
        const QString& campo = passi[i].campo;
        if (!campo.isEmpty())
            foglio[i] = campo.contains(QLatin1Char('.')) ? campo.section(QLatin1Char('.'), 0, 0) : Riepilogo;
        else if (foglio[i].isEmpty())
            foglio[i] = Riepilogo;
        for (const Operando& o : passi[i].operandi)
            if (o.passo >= 0 && o.passo < i && passi[o.passo].campo.isEmpty() && foglio[o.passo].isEmpty())
                foglio[o.passo] = foglio[i];
    }
    return foglio;
}

QString quando(const QString& iso, const QLocale& locale) {
    const QDateTime t = QDateTime::fromString(iso, Qt::ISODate);
    if (!t.isValid())
        return iso;
    QString formato = locale.dateFormat(QLocale::ShortFormat);
    if (!formato.contains(QLatin1String("yyyy")))
        formato.replace(QLatin1String("yy"), QLatin1String("yyyy"));
    return locale.toString(t, formato + QStringLiteral(" HH:mm"));
}

} // namespace

DistintaCalcolo::DistintaCalcolo(const CopiaRevisione& copia, const QString& descrizione,
                                 const Confronto::Didascalie& didascalie, QLocale locale)
    : m_copia(copia), m_descrizione(descrizione), m_traccia(Spiegazione::traccia(copia, didascalie)),
      m_locale(std::move(locale)) {}

QString DistintaCalcolo::titolo() const {
    QString t = QStringLiteral("Distinta di calcolo, modello %1").arg(m_copia.revisione.codice);
    if (!m_descrizione.trimmed().isEmpty())
        t += QLatin1Char(' ') + m_descrizione.trimmed();
    t += QStringLiteral(", revisione %1").arg(m_copia.revisione.numero);
    if (!m_copia.revisione.data.isEmpty())
        t += QStringLiteral(" del %1").arg(quando(m_copia.revisione.data, m_locale));
    return t;
}

QString DistintaCalcolo::nomeFile(qint32 codice, int revisione, const QString& descrizione) {
    // The quote's own rule for a file name, its word replaced.
    QString nome = DocumentoOfferta::nomeFile(codice, descrizione);
    nome.replace(0, QStringLiteral("Preventivo %1").arg(codice).size(),
                 QStringLiteral("Distinta di calcolo %1 rev %2").arg(codice).arg(revisione));
    return nome;
}

QString DistintaCalcolo::intestazione(const Passo& passo) const {
    return QStringLiteral("%1 = %2").arg(passo.didascalia, frmDettaglioCalcolo::mostra(passo.risultato, passo.unita));
}

Esito<int> DistintaCalcolo::disegna(QPagedPaintDevice& dispositivo) const {
    QPainter pittore;
    if (!pittore.begin(&dispositivo))
        return Errore{QStringLiteral("il documento non si può iniziare")};
    const QRect area = dispositivo.pageLayout().paintRectPixels(dispositivo.logicalDpiX());
    const double larghezza = area.width();
    const double altezza = area.height();
    const double perMm = dispositivo.logicalDpiX() / 25.4;

    QFont base(QStringLiteral("Liberation Sans"));
    base.setPointSizeF(PuntiTesto);
    QFont piede = base;
    piede.setPointSizeF(PuntiPiede);
    const double rigaPiede = QFontMetricsF(piede, &dispositivo).height();
    const double altezzaCorpo = altezza - rigaPiede - 4 * perMm;

    QTextDocument corpo;
    corpo.documentLayout()->setPaintDevice(&dispositivo);
    corpo.setDefaultFont(base);
    corpo.setDocumentMargin(0);
    corpo.setPageSize(QSizeF(larghezza, altezzaCorpo));
    {
        QTextCursor c(&corpo);
        c.beginEditBlock();
        // Indents are laid out in device pixels; top margins are kept to none, so the layout's
        // units need not be measured.
        auto blocco = [&](double rientroMm) {
            QTextBlockFormat b;
            b.setLeftMargin(rientroMm * perMm);
            return b;
        };
        c.insertText(titolo(), carattere(13, true));
        c.insertBlock(blocco(0));
        c.insertText(QStringLiteral("Documento interno dell'officina: come è stato calcolato ogni importo della "
                                    "revisione, dalle sue copie congelate. Non è per il cliente."),
                     carattere(PuntiTesto, false, true));
        if (!m_copia.revisione.utente.isEmpty()) {
            c.insertBlock(blocco(0));
            c.insertText(QStringLiteral("Revisione registrata da %1").arg(m_copia.revisione.utente),
                         carattere(PuntiTesto));
        }

        const QList<Passo>& passi = m_traccia.passi();
        const QStringList foglio = fogli(m_traccia);
        QStringList ordine;
        for (const QString& f : foglio)
            if (f != Riepilogo && !ordine.contains(f))
                ordine << f;
        ordine << Riepilogo;
        for (const QString& f : ordine) {
            c.insertBlock(blocco(0));
            c.insertBlock(blocco(0));
            c.insertText(f == Riepilogo ? QStringLiteral("Riepilogo dei costi") : QStringLiteral("Foglio %1").arg(f),
                         carattere(11, true));
            for (qsizetype i = 0; i < passi.size(); ++i) {
                if (foglio[i] != f)
                    continue;
                const Passo& p = passi[i];
                c.insertBlock(blocco(0));
                c.insertBlock(blocco(0));
                c.insertText(intestazione(p), carattere(PuntiTesto, true));
                c.insertBlock(blocco(4));
                c.insertText(QStringLiteral("= %1").arg(p.formula), carattere(PuntiTesto, false, true));
                for (const Operando& o : p.operandi) {
                    c.insertBlock(blocco(8));
                    const QString simbolo = Traccia::simbolo(o.operazione);
                    c.insertText(QStringLiteral("%1%2: %3 (%4)")
                                     .arg(simbolo.isEmpty() ? QString() : simbolo + QLatin1Char(' '), o.didascalia,
                                          frmDettaglioCalcolo::mostra(o.valore, o.unita), origine(m_traccia, o)),
                                 carattere(PuntiTesto));
                }
            }
        }

        // The rates and the readings once each, as the steps used them.
        QList<const Operando*> tariffe, letture;
        QSet<int> vistiParametri;
        QSet<QString> visteLetture;
        for (const Passo& p : passi)
            for (const Operando& o : p.operandi) {
                if (o.origine.tipo == Origine::Tipo::Parametro && !vistiParametri.contains(o.origine.parametro)) {
                    vistiParametri.insert(o.origine.parametro);
                    tariffe << &o;
                } else if (o.origine.tipo == Origine::Tipo::Lettura && !visteLetture.contains(o.origine.nome)) {
                    visteLetture.insert(o.origine.nome);
                    letture << &o;
                }
            }
        std::sort(tariffe.begin(), tariffe.end(),
                  [](const Operando* a, const Operando* b) { return a->origine.parametro < b->origine.parametro; });
        c.insertBlock(blocco(0));
        c.insertBlock(blocco(0));
        c.insertText(QStringLiteral("Tariffe del foglio parametri usate"), carattere(11, true));
        if (tariffe.isEmpty()) {
            c.insertBlock(blocco(4));
            c.insertText(QStringLiteral("Nessuna."), carattere(PuntiTesto));
        }
        for (const Operando* o : tariffe) {
            c.insertBlock(blocco(4));
            c.insertText(QStringLiteral("Parametro %1, %2: %3")
                             .arg(o->origine.parametro)
                             .arg(o->didascalia, frmDettaglioCalcolo::mostra(o->valore, o->unita)),
                         carattere(PuntiTesto));
        }
        c.insertBlock(blocco(0));
        c.insertBlock(blocco(0));
        c.insertText(QStringLiteral("Letture dal CAD o da file"), carattere(11, true));
        if (letture.isEmpty()) {
            c.insertBlock(blocco(4));
            c.insertText(QStringLiteral("Nessuna."), carattere(PuntiTesto));
        }
        for (const Operando* o : letture) {
            c.insertBlock(blocco(4));
            // A revision freezes the values read, not the name of the file they came from.
            c.insertText(QStringLiteral("%1: %2 (file d'origine non noto: la revisione non ne conserva il nome)")
                             .arg(o->didascalia, frmDettaglioCalcolo::mostra(o->valore, o->unita)),
                         carattere(PuntiTesto));
        }
        c.endEditBlock();
    }
    ScritturaPdf::dividiAiSaltiPagina(corpo, altezzaCorpo);
    const int pagine = corpo.pageCount();
    const QString marchio = QStringLiteral("Distinta di calcolo, revisione %1, uso interno").arg(m_copia.revisione.numero);
    for (int i = 0; i < pagine; ++i) {
        if (i > 0 && !dispositivo.newPage())
            return Errore{QStringLiteral("una nuova pagina non si può iniziare")};
        ScritturaPdf::disegnaPagina(pittore, corpo, i, larghezza, altezzaCorpo);

        pittore.setFont(piede);
        pittore.setPen(Qt::black);
        const QRectF riga(0, altezza - rigaPiede, larghezza, rigaPiede);
        pittore.drawLine(QPointF(0, riga.top() - perMm), QPointF(larghezza, riga.top() - perMm));
        pittore.drawText(riga, Qt::AlignLeft | Qt::AlignVCenter, marchio);
        pittore.drawText(riga, Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("Pagina %1 di %2").arg(i + 1).arg(pagine));
    }
    if (!pittore.end())
        return Errore{QStringLiteral("il documento non si può completare")};
    return pagine;
}

Esito<int> DistintaCalcolo::esportaPdf(const QString& percorso) const {
    QByteArray documento;
    Esito<int> pagine = 0;
    {
        QBuffer memoria(&documento);
        memoria.open(QIODevice::WriteOnly);
        QPdfWriter scrittore(&memoria);
        scrittore.setCreator(QStringLiteral("Offertix"));
        scrittore.setTitle(titolo());
        scrittore.setPageLayout(DocumentoOfferta::impaginazione());
        pagine = disegna(scrittore);
    }
    if (!pagine)
        return pagine;
    if (const Esito<void> scritto = ScritturaPdf::consegna(percorso, documento); !scritto)
        return Errore{scritto.errore()};
    return pagine;
}

} // namespace offertix

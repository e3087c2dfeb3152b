#include "register/esportazione.h"
#include "register/scrittoreexcel.h"

#include "core/numeri.h"
#include "store/archivio.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryFile>
#include <QVariant>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

static_assert(LXW_VERSION_ID >= 110, "the export needs libxlsxwriter 1.1 or newer");

namespace offertix {

namespace {

// The caption of every exported column: the window's page or frame, then the field's label.
const QHash<QString, QString>& didascalie() {
    static const QHash<QString, QString> d = [] {
        QHash<QString, QString> h;
        const auto metti = [&h](const char* tabella, const char* colonna, const char* testo) {
            h.insert(QLatin1String(tabella) + QLatin1Char('.') + QLatin1String(colonna),
                     QString::fromUtf8(testo));
        };
        metti("Modello", "codice", "Codice");
        metti("Modello", "descr", "Descrizione");
        metti("Offerta", "cliente", "Cliente");
        metti("Offerta", "riferimento", "Riferimento offerta");
        metti("Offerta", "data", "Data offerta");
        metti("Offerta", "validita", "Validità offerta");
        metti("Offerta", "note", "Note offerta");
        metti("Conferme", "data", "Confermato il");

        // Machining: the die's fields 1-17 and the punch's 18-34 share their frames and labels.
        const char* const sgrossatura = "Sgrossatura";
        struct Campo {
            const char* cornice;
            const char* etichetta;
        };
        const Campo matrice[] = {{sgrossatura, "% Vol Fresato"},
                                 {sgrossatura, "% Vol Tornito"},
                                 {sgrossatura, "Profondità di fresatura"},
                                 {sgrossatura, "Vol del grezzo"},
                                 {sgrossatura, "Vol lavorato"},
                                 {sgrossatura, "Vol calcolato"},
                                 {sgrossatura, "Costo lavorazione"},
                                 {"Finitura", "% Sup da rilavorare"},
                                 {"Finitura", "Superficie"},
                                 {"Finitura", "Costo lavorazione"},
                                 {"Trapanatura", "Vol del grezzo"},
                                 {"Trapanatura", "Vol lavorato"},
                                 {"Trapanatura", "Vol calcolato"},
                                 {"Trapanatura", "Costo lavorazione"},
                                 {"Elettroerosione", "Tempo (ore)"},
                                 {"Elettroerosione", "Costo lavorazione"},
                                 {nullptr, "Costo lavorazione matrice"}};
        // The punch's milling depth is stored after its roughing cost.
        const Campo punzone[] = {{sgrossatura, "% Vol Fresato"},
                                 {sgrossatura, "% Vol Tornito"},
                                 {sgrossatura, "Vol del grezzo"},
                                 {sgrossatura, "Vol lavorato"},
                                 {sgrossatura, "Vol calcolato"},
                                 {sgrossatura, "Costo lavorazione"},
                                 {sgrossatura, "Profondità di fresatura"},
                                 {"Finitura", "% Sup da rilavorare"},
                                 {"Finitura", "Superficie"},
                                 {"Finitura", "Costo lavorazione"},
                                 {"Trapanatura", "Vol del grezzo"},
                                 {"Trapanatura", "Vol lavorato"},
                                 {"Trapanatura", "Vol calcolato"},
                                 {"Trapanatura", "Costo lavorazione"},
                                 {"Elettroerosione", "Tempo (ore)"},
                                 {"Elettroerosione", "Costo lavorazione"},
                                 {nullptr, "Costo lavorazione punzone"}};
        const auto lavorazione = [&](const char* pagina, const Campo& c, int n) {
            const QString testo =
                c.cornice
                    ? QStringLiteral("%1: %2, %3")
                          .arg(QString::fromUtf8(pagina), QString::fromUtf8(c.cornice),
                               QString::fromUtf8(c.etichetta))
                    : QStringLiteral("%1: %2").arg(QString::fromUtf8(pagina), QString::fromUtf8(c.etichetta));
            h.insert(QStringLiteral("Lavorazioni.v%1").arg(n), testo);
        };
        for (int i = 0; i < 17; ++i)
            lavorazione("Lavorazioni matrice", matrice[i], i + 1);
        for (int i = 0; i < 17; ++i)
            lavorazione("Lavorazioni punzone", punzone[i], i + 18);
        metti("Lavorazioni", "v35", "Lavorazioni: Costo totale lavorazione stampo");

        metti("Materiali", "v1", "Materiali matrice: Grezzo matrice, Volume");
        metti("Materiali", "v2", "Materiali matrice: Grezzo matrice, Costo materiale");
        metti("Materiali", "v3", "Materiali matrice: Lavorazione portastampo, Volume");
        metti("Materiali", "v4", "Materiali matrice: Lavorazione portastampo, Costo lavorazione");
        metti("Materiali", "v5", "Materiali matrice: Portastampo matrice, Costo portamatrice");
        metti("Materiali", "v6", "Materiali matrice: Costo materiali matrice");
        metti("Materiali", "v7", "Materiali punzone: Grezzo punzone, Volume");
        metti("Materiali", "v8", "Materiali punzone: Grezzo punzone, Costo materiale");
        metti("Materiali", "v9", "Materiali punzone: Lavorazione portastampo, Volume");
        metti("Materiali", "v10", "Materiali punzone: Lavorazione portastampo, Costo lavorazione");
        metti("Materiali", "v11", "Materiali punzone: Portastampo punzone, Costo portapunzone");
        metti("Materiali", "v12", "Materiali punzone: Costo materiali punzone");
        metti("Materiali", "v13", "Normalizzati: Tipo di iniezione, Costo iniezione");
        metti("Materiali", "v14", "Normalizzati: Estrattori, Numero di estrattori");
        metti("Materiali", "v15", "Normalizzati: Estrattori, Costo estrattori");
        metti("Materiali", "v16", "Normalizzati: Trattamenti termici, Costo trattamenti termici");
        metti("Materiali", "v17", "Normalizzati: Normalizzati, Costo normalizzati");
        metti("Materiali", "v18", "Normalizzati: Costo totale normalizzati");
        metti("Materiali", "v19", "Materiali: Costo totale materiali");
        metti("Materiali", "v20", "Materiali matrice: Portastampo matrice, Volume grezzo");
        metti("Materiali", "v21", "Materiali matrice: Portastampo matrice, Costo materiale");
        metti("Materiali", "v22", "Materiali punzone: Portastampo punzone, Volume grezzo");
        metti("Materiali", "v23", "Materiali punzone: Portastampo punzone, Costo materiale");
        metti("Materiali", "p1",
              "Materiali matrice: Lavorazione portastampo (1 Chiusura piana, 2 Chiusura non piana)");
        metti("Materiali", "p2",
              "Materiali punzone: Lavorazione portastampo (1 Chiusura piana, 2 Chiusura non piana)");
        metti("Materiali", "p3", "Normalizzati: Tipo di iniezione (1 Materozza, 2 Ugello, 3 Camera calda)");

        metti("Costi", "v1", "Costi aggiuntivi: Progettazione, Tempo (ore)");
        metti("Costi", "v2", "Costi aggiuntivi: Progettazione, Costo progettazione");
        metti("Costi", "v3", "Costi aggiuntivi: Costi aggiuntivi, Carrelli %");
        metti("Costi", "v4", "Costi aggiuntivi: Costi aggiuntivi, Costi aggiuntivi %");
        metti("Costi", "v5", "Costi aggiuntivi: Costi aggiuntivi totali");

        const char* const totali[] = {"Costo lavorazione stampo",
                                      "Costo progettazione stampo",
                                      "Costo materiali stampo",
                                      "Costo portastampo",
                                      "Costo normalizzati",
                                      "Costo tipo iniezione",
                                      "Costo carrelli",
                                      "Costo trattamenti termici",
                                      "Costo totale stampo",
                                      "Costo aggiuntivi",
                                      "Costo totale compreso aggiuntivi"};
        for (int i = 0; i < 11; ++i)
            h.insert(QStringLiteral("Totali.v%1").arg(i + 1),
                     QStringLiteral("Calcolo dei costi: ") + QString::fromUtf8(totali[i]));
        return h;
    }();
    return d;
}

// "2026-03-05T14:30:00" read without a time zone (the moment was stored in local time).
std::optional<lxw_datetime> momento(const QString& iso) {
    const QDateTime t = QDateTime::fromString(iso, Qt::ISODate);
    if (!t.isValid())
        return std::nullopt;
    return lxw_datetime{t.date().year(), t.date().month(),  t.date().day(),
                        t.time().hour(), t.time().minute(), double(t.time().second())};
}

QString testoMomento(const QString& iso) {
    const QDateTime t = QDateTime::fromString(iso, Qt::ISODate);
    return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) : iso;
}

// Why the target cannot be written, before anything is: a missing folder, a folder in its
// place, a read-only file.
std::optional<QString> ostacolo(const QFileInfo& destinazione) {
    const QFileInfo cartella(destinazione.absolutePath());
    if (!cartella.isDir())
        return QStringLiteral("la cartella %1 non esiste").arg(QDir::toNativeSeparators(cartella.filePath()));
    if (destinazione.isDir())
        return QStringLiteral("%1 è una cartella").arg(QDir::toNativeSeparators(destinazione.filePath()));
    if (destinazione.exists() && !destinazione.isWritable())
        return QStringLiteral("il file %1 è di sola lettura")
            .arg(QDir::toNativeSeparators(destinazione.filePath()));
    return std::nullopt;
}

QString senzaPermesso(const QFileInfo& destinazione) {
    return QStringLiteral("nella cartella %1 non si può scrivere: è di sola lettura o manca il permesso")
        .arg(QDir::toNativeSeparators(destinazione.absolutePath()));
}

QString erroreFile(const QFileDevice& f, const QFileInfo& destinazione) {
    switch (f.error()) {
    case QFileDevice::ResourceError:
        return QStringLiteral("il disco è pieno");
    case QFileDevice::OpenError:
    case QFileDevice::PermissionsError:
        return senzaPermesso(destinazione);
    default:
        return QStringLiteral("errore di scrittura del file (%1)").arg(f.errorString());
    }
}

// The CSV field of a value: RFC 4180 quotes around a field that holds the separator, a quote
// or a line break, with its quotes doubled.
void campoCsv(QString& linea, const QString& testo, QChar separatore) {
    const bool virgolette = testo.contains(separatore) || testo.contains(QLatin1Char('"')) ||
                            testo.contains(QLatin1Char('\n')) || testo.contains(QLatin1Char('\r'));
    if (!virgolette) {
        linea += testo;
        return;
    }
    linea += QLatin1Char('"');
    for (QChar c : testo) {
        if (c == QLatin1Char('"'))
            linea += QLatin1Char('"');
        linea += c;
    }
    linea += QLatin1Char('"');
}

QString testoDi(const QVariant& v, TipoValore tipo) {
    if (!v.isValid())
        return {};
    switch (tipo) {
    case TipoValore::Intero: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        return ok ? Numeri::mostra(d).value_or(QString()) : v.toString();
    }
    case TipoValore::Numero:
        return Numeri::mostra(v.toDouble()).value_or(QString());
    case TipoValore::DataOra:
        return testoMomento(v.toString());
    case TipoValore::Testo:
        break;
    }
    return v.toString();
}

Esito<int> scriviCsv(const Archivio& archivio, const std::optional<QList<qint32>>& codici,
                     const QFileInfo& destinazione) {
    const QList<ColonnaEsportata> colonne = Archivio::colonneEsportate();
    QSaveFile file(destinazione.absoluteFilePath());
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return Errore{erroreFile(file, destinazione)};
    const QChar separatore =
        QLocale().decimalPoint() == QStringLiteral(",") ? QLatin1Char(';') : QLatin1Char(',');
    QString linea;
    QByteArray blocco("\xEF\xBB\xBF");
    const auto chiudiLinea = [&] {
        linea += QStringLiteral("\r\n");
        blocco += linea.toUtf8();
        linea.clear();
        if (blocco.size() >= (1 << 20)) {
            file.write(blocco);
            blocco.clear();
        }
    };
    const QStringList testata = Esportazione::intestazioni();
    for (int i = 0; i < testata.size(); ++i) {
        if (i > 0)
            linea += separatore;
        campoCsv(linea, testata[i], separatore);
    }
    chiudiLinea();
    int righe = 0;
    const auto esito = archivio.scorriEsportazione(codici, [&](const QVariantList& valori, QString&) {
        for (int i = 0; i < colonne.size(); ++i) {
            if (i > 0)
                linea += separatore;
            campoCsv(linea, testoDi(valori[i], colonne[i].tipo), separatore);
        }
        chiudiLinea();
        ++righe;
        return true;
    });
    if (!esito) {
        file.cancelWriting();
        return Errore{esito.errore()};
    }
    file.write(blocco);
    if (file.error() != QFileDevice::NoError) {
        const QString motivo = erroreFile(file, destinazione);
        file.cancelWriting();
        return Errore{motivo};
    }
    if (!file.commit())
        return Errore{erroreFile(file, destinazione)};
    return righe;
}

QString motivoXlsx(const ScrittoreExcel& x, lxw_error e, const QFileInfo& destinazione) {
    switch (e) {
    case LXW_ERROR_CREATING_XLSX_FILE:
    case LXW_ERROR_CREATING_TMPFILE:
        return senzaPermesso(destinazione);
    case LXW_ERROR_ZIP_FILE_OPERATION:
    case LXW_ERROR_ZIP_FILE_ADD:
    case LXW_ERROR_ZIP_CLOSE:
        return QStringLiteral("errore di scrittura del file: il disco può essere pieno");
    case LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE:
        return QStringLiteral("i modelli sono più delle righe di un foglio Excel (1.048.575)");
    default:
        return QStringLiteral("errore della scrittura Excel (%1)").arg(QString::fromUtf8(x.lxw_strerror(e)));
    }
}

// A column's width in characters for a number as Excel's General format shows it.
int larghezzaNumero(double v) {
    const double a = std::fabs(v);
    int cifre = a < 1 ? 1 : int(std::log10(a)) + 1;
    if (a != std::floor(a))
        cifre += 3;
    return std::min(cifre + (v < 0 ? 1 : 0), 12) + 1;
}

Esito<int> scriviXlsx(const Archivio& archivio, const std::optional<QList<qint32>>& codici,
                      const QFileInfo& destinazione) {
    const auto caricato = ScrittoreExcel::carica();
    if (!caricato)
        return Errore{caricato.errore()};
    const ScrittoreExcel& x = **caricato;
    const QList<ColonnaEsportata> colonne = Archivio::colonneEsportate();
    const QStringList testata = Esportazione::intestazioni();
    // The provisional file beside the target: the same disk, so the rename is one step.
    QTemporaryFile provvisorio(destinazione.absoluteDir().filePath(
        QStringLiteral(".%1-XXXXXX.xlsx").arg(destinazione.completeBaseName())));
    if (!provvisorio.open())
        return Errore{erroreFile(provvisorio, destinazione)};
    provvisorio.close();
    const QByteArray nomeProvvisorio = QFile::encodeName(provvisorio.fileName());
    QByteArray cartella = QFile::encodeName(destinazione.absolutePath());

    lxw_workbook_options opzioni{};
    opzioni.constant_memory = LXW_TRUE; // rows go to disk as they come: memory stays flat
    opzioni.tmpdir = cartella.data();
    lxw_workbook* libro = x.workbook_new_opt(nomeProvvisorio.constData(), &opzioni);
    if (!libro)
        return Errore{senzaPermesso(destinazione)};
    lxw_worksheet* foglio = x.workbook_add_worksheet(libro, "Modelli");
    lxw_format* grassetto = x.workbook_add_format(libro);
    x.format_set_bold(grassetto);
    x.format_set_text_wrap(grassetto);
    x.format_set_align(grassetto, LXW_ALIGN_VERTICAL_TOP);
    lxw_format* data = x.workbook_add_format(libro);
    x.format_set_num_format(data, "yyyy-mm-dd hh:mm");

    // Widths: at least each header's longest word, so a wrapped header never breaks a word,
    // then widened to the widest value once every row is written (rows go to disk one by one,
    // so the header's height is fixed first, from these starting widths).
    QList<int> larghezze;
    int lineeTestata = 1;
    for (int i = 0; i < colonne.size(); ++i) {
        int parola = 0;
        for (const QString& p : testata[i].split(QLatin1Char(' ')))
            parola = std::max(parola, int(p.size()));
        const int minima = colonne[i].tipo == TipoValore::Testo     ? 12
                           : colonne[i].tipo == TipoValore::DataOra ? 17
                                                                    : 10;
        larghezze << std::max(parola + 1, minima);
        lineeTestata =
            std::max(lineeTestata, int((testata[i].size() + larghezze[i] - 2) / (larghezze[i] - 1)));
    }
    lxw_error errore = x.worksheet_set_row(foglio, 0, 15.0 * lineeTestata, nullptr);
    for (int i = 0; errore == LXW_NO_ERROR && i < testata.size(); ++i)
        errore =
            x.worksheet_write_string(foglio, 0, lxw_col_t(i), testata[i].toUtf8().constData(), grassetto);
    x.worksheet_freeze_panes(foglio, 1, 2);

    lxw_row_t riga = 0;
    const auto esito = archivio.scorriEsportazione(codici, [&](const QVariantList& valori, QString& motivo) {
        ++riga;
        for (int i = 0; errore == LXW_NO_ERROR && i < colonne.size(); ++i) {
            const QVariant& v = valori[i];
            if (!v.isValid())
                continue;
            const auto c = lxw_col_t(i);
            switch (colonne[i].tipo) {
            case TipoValore::Intero:
            case TipoValore::Numero: {
                bool ok = false;
                const double d = v.toDouble(&ok);
                if (ok && std::isfinite(d)) {
                    errore = x.worksheet_write_number(foglio, riga, c, d, nullptr);
                    larghezze[i] = std::max(larghezze[i], larghezzaNumero(d));
                } else {
                    const QByteArray t = v.toString().toUtf8();
                    errore = x.worksheet_write_string(foglio, riga, c, t.constData(), nullptr);
                }
                break;
            }
            case TipoValore::DataOra:
                if (auto m = momento(v.toString())) {
                    errore = x.worksheet_write_datetime(foglio, riga, c, &*m, data);
                    break;
                }
                [[fallthrough]];
            case TipoValore::Testo: {
                const QString testo = v.toString();
                if (testo.isEmpty())
                    break;
                errore = x.worksheet_write_string(foglio, riga, c, testo.toUtf8().constData(), nullptr);
                larghezze[i] = std::max(larghezze[i], std::min(int(testo.size()) + 2, 60));
                break;
            }
            }
        }
        if (errore != LXW_NO_ERROR) {
            motivo = motivoXlsx(x, errore, destinazione);
            return false;
        }
        return true;
    });
    for (int i = 0; i < larghezze.size(); ++i)
        x.worksheet_set_column(foglio, lxw_col_t(i), lxw_col_t(i), larghezze[i], nullptr);
    const lxw_error chiusura = x.workbook_close(libro);
    if (!esito)
        return Errore{esito.errore()};
    if (errore != LXW_NO_ERROR)
        return Errore{motivoXlsx(x, errore, destinazione)};
    if (chiusura != LXW_NO_ERROR)
        return Errore{motivoXlsx(x, chiusura, destinazione)};
    std::error_code e;
    std::filesystem::rename(
        std::filesystem::path(nomeProvvisorio.toStdString()),
        std::filesystem::path(QFile::encodeName(destinazione.absoluteFilePath()).toStdString()), e);
    if (e)
        return Errore{QStringLiteral("il file non si può mettere al suo posto (%1)")
                          .arg(QString::fromLocal8Bit(e.message().c_str()))};
    provvisorio.setAutoRemove(false);
    return int(riga);
}

} // namespace

std::optional<Esportazione::Formato> Esportazione::formatoDi(const QString& percorso) {
    const QString estensione = QFileInfo(percorso).suffix().toLower();
    if (estensione == QLatin1String("csv"))
        return Formato::Csv;
    if (estensione == QLatin1String("xlsx"))
        return Formato::Xlsx;
    return std::nullopt;
}

QStringList Esportazione::intestazioni() {
    QStringList t;
    for (const ColonnaEsportata& c : Archivio::colonneEsportate())
        t << didascalie().value(c.tabella + QLatin1Char('.') + c.colonna,
                                c.tabella + QLatin1Char('.') + c.colonna);
    return t;
}

Esito<int> Esportazione::scrivi(const Archivio& archivio, const std::optional<QList<qint32>>& codici,
                                const QString& percorso, Formato formato) {
    const QFileInfo destinazione(percorso);
    if (const auto motivo = ostacolo(destinazione))
        return Errore{*motivo};
    return formato == Formato::Csv ? scriviCsv(archivio, codici, destinazione)
                                   : scriviXlsx(archivio, codici, destinazione);
}

} // namespace offertix

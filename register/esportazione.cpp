#include "register/esportazione.h"
#include "register/scrittoreexcel.h"

#include "core/campofoglio.h"
#include "core/motivosistema.h"
#include "core/numeri.h"
#include "sheets/calcolocosti.h"
#include "sheets/calcololavorazioni.h"
#include "sheets/calcolomateriali.h"
#include "store/archivio.h"
#include "summary/riepilogo.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QVariant>
#include <algorithm>
#include <cerrno>
#include <cmath>
#include <filesystem>
#include <system_error>

#ifdef Q_OS_WIN
#include <io.h>
#else
#include <fcntl.h>
#include <unistd.h>
#endif

namespace offertix {

namespace {

// A sheet's column as its header reads: where its field stands on the sheet's window (the page,
// or the sheet itself outside the pages), the frame, then the field's caption, each as it reads
// on the window: "Lavorazioni matrice: Sgrossatura, % Vol Fresato", "Materiali: Costo totale
// materiali".
QString intestazione(const TabellaCampi& t, const CampoFoglio& c) {
    const QString dove = CampiFoglio::testoLetto(c.pagina ? c.pagina->titolo : t.nome) + QStringLiteral(": ");
    const QString campo = CampiFoglio::testoLetto(c.didascalia);
    return c.cornice ? dove + CampiFoglio::testoLetto(c.cornice->titolo) + QStringLiteral(", ") + campo
                     : dove + campo;
}

// A group of options stored as one column: where it stands, then what each stored value means:
// "Normalizzati: Tipo di iniezione (1 Materozza, 2 Ugello, 3 Camera calda)".
QString intestazione(const TabellaCampi& t, const Scelta& s) {
    QStringList valori;
    for (const Opzione& o : s.opzioni)
        valori << QStringLiteral("%1 %2").arg(o.valore).arg(CampiFoglio::testoLetto(o.didascalia));
    return QStringLiteral("%1: %2 (%3)")
        .arg(CampiFoglio::testoLetto(s.pagina ? s.pagina->titolo : t.nome),
             CampiFoglio::testoLetto(s.cornice->titolo), valori.join(QStringLiteral(", ")));
}

// The header of every exported column: a sheet's from its field table, the model's and its
// quote's from the captions of the main window and of the quote window.
const QHash<QString, QString>& didascalie() {
    static const QHash<QString, QString> d = [] {
        QHash<QString, QString> h;
        const auto metti = [&h](const QString& tabella, const char* colonna, const QString& testo) {
            h.insert(tabella + QLatin1Char('.') + QLatin1String(colonna), testo);
        };
        metti(QStringLiteral("Modello"), "codice", QStringLiteral("Codice"));
        metti(QStringLiteral("Modello"), "descr", QStringLiteral("Descrizione"));
        metti(QStringLiteral("Offerta"), "cliente", QStringLiteral("Cliente"));
        metti(QStringLiteral("Offerta"), "riferimento", QStringLiteral("Riferimento offerta"));
        metti(QStringLiteral("Offerta"), "data", QStringLiteral("Data offerta"));
        metti(QStringLiteral("Offerta"), "validita", QStringLiteral("Validità offerta"));
        metti(QStringLiteral("Offerta"), "note", QStringLiteral("Note offerta"));
        metti(QStringLiteral("Conferme"), "data", QStringLiteral("Confermato il"));
        for (const TabellaCampi* t :
             {&Lavorazioni::Tabella, &Materiali::Tabella, &Costi::Tabella, &Riepilogo::Tabella}) {
            const QString tabella = Archivio::nomeTabella(t->foglio);
            for (const CampoFoglio* c : t->campi)
                metti(tabella, c->colonna, intestazione(*t, *c));
            for (const Scelta* s : t->scelte)
                metti(tabella, s->colonna, intestazione(*t, *s));
        }
        return h;
    }();
    return d;
}

// What a column holds, as the export writes it: a code or count, a measure, an amount (two
// decimals and thousands groups in the workbook), a date, a moment, a text.
enum class Genere { Intero, Numero, Importo, Data, Momento, Testo };

// An amount is a column whose field is a cost: its label ("Costo lavorazione", "Costo totale
// stampo", "Costi aggiuntivi totali"), not a percentage, volume, time or count beside it.
bool importo(const QString& didascalia) {
    const qsizetype fine =
        std::max(didascalia.lastIndexOf(QLatin1String(": ")), didascalia.lastIndexOf(QLatin1String(", ")));
    const QString etichetta = fine < 0 ? didascalia : didascalia.mid(fine + 2);
    return etichetta.startsWith(QLatin1String("Costo ")) ||
           etichetta == QLatin1String("Costi aggiuntivi totali");
}

QList<Genere> generi(const QList<ColonnaEsportata>& colonne, const QStringList& testata) {
    QList<Genere> g;
    for (int i = 0; i < colonne.size(); ++i) {
        const ColonnaEsportata& c = colonne[i];
        switch (c.tipo) {
        case TipoValore::Intero:
            g << Genere::Intero;
            break;
        case TipoValore::Numero:
            g << (importo(testata[i]) ? Genere::Importo : Genere::Numero);
            break;
        case TipoValore::DataOra:
            g << Genere::Momento;
            break;
        case TipoValore::Testo:
            // The quote's date is stored as an ISO date text.
            g << (c.tabella == QLatin1String("Offerta") && c.colonna == QLatin1String("data")
                      ? Genere::Data
                      : Genere::Testo);
            break;
        }
    }
    return g;
}

// "2026-03-05T14:30:00" read without a time zone (the moment was stored in local time);
// a date alone is its midnight.
std::optional<ScrittoreExcel::Momento> momento(const QString& iso) {
    QDateTime t = QDateTime::fromString(iso, Qt::ISODate);
    if (!t.isValid()) {
        const QDate d = QDate::fromString(iso, Qt::ISODate);
        if (!d.isValid())
            return std::nullopt;
        t = QDateTime(d, QTime(0, 0));
    }
    return ScrittoreExcel::Momento{t.date().year(), t.date().month(),  t.date().day(),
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

// Nothing can be made in the target's folder (read-only, no permission, a full disk).
QString nonScrivibile(const QFileInfo& destinazione, const QString& motivo) {
    return QStringLiteral("nella cartella %1 non si può scrivere: %2")
        .arg(QDir::toNativeSeparators(destinazione.absolutePath()), motivo);
}

// Writes all of dati, or says why not. A write that finds less room than it needs is short
// and sets no error; the write of the rest gets the system's reason.
bool scriviTutto(QFileDevice& file, const QByteArray& dati) {
    qint64 scritti = 0;
    while (scritti < dati.size()) {
        const qint64 n = file.write(dati.constData() + scritti, dati.size() - scritti);
        if (n <= 0)
            return false;
        scritti += n;
    }
    return true;
}

// Formula characters: a spreadsheet that opens the CSV runs a text beginning with one of them
// as a formula (=HYPERLINK(...), =cmd|...). Texts that begin so are written after an
// apostrophe, which spreadsheets take as "this is text".
bool formulaPossibile(const QString& testo) {
    if (testo.isEmpty())
        return false;
    const QChar c = testo.front();
    return c == QLatin1Char('=') || c == QLatin1Char('+') || c == QLatin1Char('-') || c == QLatin1Char('@') ||
           c == QLatin1Char('\t') || c == QLatin1Char('\r');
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

// A value's CSV text; numero tells whether the program wrote it as a number (which stays as it
// is, a minus sign included) rather than as a text out of the file.
QString testoDi(const QVariant& v, TipoValore tipo, bool& numero) {
    numero = false;
    if (!v.isValid())
        return {};
    switch (tipo) {
    case TipoValore::Intero: {
        bool ok = false;
        const double d = v.toDouble(&ok);
        if (const auto t = ok ? Numeri::mostra(d) : std::nullopt) {
            numero = true;
            return *t;
        }
        return v.toString();
    }
    case TipoValore::Numero:
        numero = true;
        return Numeri::mostra(v.toDouble()).value_or(QString());
    case TipoValore::DataOra:
        return testoMomento(v.toString());
    case TipoValore::Testo:
        break;
    }
    return v.toString();
}

Esito<int> scriviCsv(const Esportazione::Tabella& tabella, const QFileInfo& destinazione,
                     const Esportazione::Avanzamento& avanzamento) {
    const QList<ColonnaEsportata>& colonne = tabella.colonne;
    // Written beside the target and renamed over it once whole and flushed to the disk; the
    // new file takes the permissions of the one it replaces, or those of the user's umask.
    QSaveFile file(destinazione.absoluteFilePath());
    file.setDirectWriteFallback(false);
    if (!file.open(QIODevice::WriteOnly))
        return Errore{nonScrivibile(destinazione, motivoFile(file))};
    const QChar separatore =
        QLocale().decimalPoint() == QStringLiteral(",") ? QLatin1Char(';') : QLatin1Char(',');
    QString linea;
    QByteArray blocco("\xEF\xBB\xBF");
    bool scritto = true;
    const auto chiudiLinea = [&] {
        linea += QStringLiteral("\r\n");
        blocco += linea.toUtf8();
        linea.clear();
        if (blocco.size() >= (1 << 20)) {
            scritto = scritto && scriviTutto(file, blocco);
            blocco.clear();
        }
    };
    const QStringList& testata = tabella.intestazioni;
    for (int i = 0; i < testata.size(); ++i) {
        if (i > 0)
            linea += separatore;
        campoCsv(linea, testata[i], separatore);
    }
    chiudiLinea();
    int righe = 0;
    const auto esito = tabella.righe([&](const QVariantList& valori, QString& motivo) {
        for (int i = 0; i < colonne.size(); ++i) {
            if (i > 0)
                linea += separatore;
            bool numero = false;
            const QString testo = testoDi(valori[i], colonne[i].tipo, numero);
            campoCsv(linea, !numero && formulaPossibile(testo) ? QLatin1Char('\'') + testo : testo,
                     separatore);
        }
        chiudiLinea();
        ++righe;
        if (scritto && avanzamento && !avanzamento(righe)) {
            motivo = Esportazione::annullata();
            return false;
        }
        return scritto;
    });
    if (scritto)
        scritto = scriviTutto(file, blocco);
    if (!scritto || file.error() != QFileDevice::NoError) {
        const QString motivo = motivoFile(file);
        file.cancelWriting();
        return Errore{motivo};
    }
    if (!esito) {
        file.cancelWriting();
        return Errore{esito.errore()};
    }
    if (!file.commit())
        return Errore{motivoFile(file)};
    return righe;
}

// The reason a system call of the workbook's writing left, when it is one of a file's: errno
// is only worth quoting when it says what became of the disk.
std::optional<QString> motivoDelDisco(int codice) {
    switch (codice) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
    case EROFS:
    case EACCES:
    case EPERM:
    case EIO:
    case EFBIG:
        return motivoErrno(codice);
    default:
        return std::nullopt;
    }
}

QString motivoXlsx(const ScrittoreExcel::Guasto& g, const QFileInfo& destinazione) {
    using Tipo = ScrittoreExcel::Guasto::Tipo;
    const std::optional<QString> disco = motivoDelDisco(g.sistema);
    switch (g.tipo) {
    case Tipo::Creazione:
        return nonScrivibile(destinazione, disco.value_or(motivoErrno(EACCES)));
    case Tipo::Scrittura:
        return disco.value_or(QStringLiteral("errore di scrittura del file: il disco può essere pieno"));
    case Tipo::TroppeRighe:
        return QStringLiteral("i modelli sono più delle righe di un foglio Excel (1.048.575)");
    case Tipo::Altro:
        break;
    }
    return QStringLiteral("errore della scrittura Excel (%1)").arg(g.testo);
}

// A column's width in characters for a number as the workbook shows it: General, or an
// amount with two decimals and a group separator every three digits.
int larghezzaNumero(double v, bool comeImporto) {
    const double a = std::fabs(v);
    int cifre = a < 1 ? 1 : int(std::log10(a)) + 1;
    if (comeImporto)
        cifre += (cifre - 1) / 3 + 3;
    else if (a != std::floor(a))
        cifre += 3;
    return std::min(cifre + (v < 0 ? 1 : 0), 18) + 1;
}

// Makes the written file durable (its data on the disk) before it takes the target's name,
// then puts it there in one step and makes the rename itself durable.
std::optional<QString> mettiAlPosto(const QString& provvisorio, const QFileInfo& destinazione) {
    // A file it replaces keeps its permissions, as QSaveFile does for the CSV and the PDF.
    if (QFileInfo::exists(destinazione.absoluteFilePath()))
        QFile::setPermissions(provvisorio, QFile::permissions(destinazione.absoluteFilePath()));
    {
        QFile f(provvisorio);
        if (!f.open(QIODevice::ReadWrite | QIODevice::ExistingOnly))
            return motivoFile(f);
#ifdef Q_OS_WIN
        if (::_commit(f.handle()) != 0)
            return motivoErrno(errno);
#else
        if (::fsync(f.handle()) != 0)
            return motivoErrno(errno);
#endif
    }
    std::error_code e;
    std::filesystem::rename(
        std::filesystem::path(QFile::encodeName(provvisorio).toStdString()),
        std::filesystem::path(QFile::encodeName(destinazione.absoluteFilePath()).toStdString()), e);
    if (e)
        return QStringLiteral("il file non si può mettere al suo posto (%1)").arg(motivoErrno(e.value()));
#ifndef Q_OS_WIN
    const int cartella =
        ::open(QFile::encodeName(destinazione.absolutePath()).constData(), O_RDONLY | O_DIRECTORY);
    if (cartella >= 0) {
        ::fsync(cartella);
        ::close(cartella);
    }
#endif
    return std::nullopt;
}

Esito<int> scriviXlsx(const Esportazione::Tabella& tabella, const QFileInfo& destinazione,
                      const Esportazione::Avanzamento& avanzamento) {
    using Stile = ScrittoreExcel::Stile;
    const QList<ColonnaEsportata>& colonne = tabella.colonne;
    const QStringList& testata = tabella.intestazioni;
    QList<Genere> genere = generi(colonne, testata);
    for (const int i : tabella.importi)
        if (i >= 0 && i < genere.size())
            genere[i] = Genere::Importo;
    // A folder of this export's own beside the target (the same disk, so the rename is one
    // step): the workbook and the library's own temporary files go there, and whatever a
    // failure leaves goes with the folder.
    QTemporaryDir privata(
        destinazione.absoluteDir().filePath(QStringLiteral(".%1-XXXXXX").arg(destinazione.fileName())));
    if (!privata.isValid())
        return Errore{nonScrivibile(destinazione, motivoDiSistema(privata.errorString()))};
    // Made after the folder, so it is done with its files before the folder goes.
    auto creato = ScrittoreExcel::crea();
    if (!creato)
        return Errore{creato.errore()};
    ScrittoreExcel& x = **creato;
    // The library creates the workbook with fopen: the permissions of the user's umask.
    const QString provvisorio = privata.filePath(QStringLiteral("libro.xlsx"));
    const QByteArray foglio = tabella.foglio.toUtf8();
    if (!x.apri(provvisorio, privata.path(), foglio.constData()))
        return Errore{motivoXlsx(x.guasto(), destinazione)};

    // Widths: the whole header on one line (up to a limit), widened to the widest value once
    // every row is written.
    QList<int> larghezze;
    for (int i = 0; i < colonne.size(); ++i) {
        const int minima = genere[i] == Genere::Testo ? 12 : genere[i] == Genere::Momento ? 17 : 10;
        larghezze << std::clamp(int(testata[i].size()) + 2, minima, 50);
    }
    bool scritto = x.altezza(0, 15.0);
    qint64 celle = 0; // every cell written, the header's included
    for (int i = 0; scritto && i < testata.size(); ++i, ++celle)
        scritto = x.testo(0, quint16(i), testata[i], Stile::Grassetto);
    x.blocca(1, 2);

    quint32 riga = 0;
    const auto esito = tabella.righe([&](const QVariantList& valori, QString& motivo) {
        ++riga;
        for (int i = 0; scritto && i < colonne.size(); ++i) {
            const QVariant& v = valori[i];
            if (!v.isValid())
                continue;
            const auto c = quint16(i);
            switch (genere[i]) {
            case Genere::Intero:
            case Genere::Numero:
            case Genere::Importo: {
                bool ok = false;
                const double d = v.toDouble(&ok);
                if (ok && std::isfinite(d)) {
                    const bool comeImporto = genere[i] == Genere::Importo;
                    scritto = x.numero(riga, c, d, comeImporto ? Stile::Importo : Stile::Normale);
                    larghezze[i] = std::max(larghezze[i], larghezzaNumero(d, comeImporto));
                    ++celle;
                } else if (const QString t = v.toString(); !t.isEmpty()) {
                    scritto = x.testo(riga, c, t, Stile::Normale);
                    ++celle;
                }
                break;
            }
            case Genere::Data:
            case Genere::Momento:
                if (const auto m = momento(v.toString())) {
                    scritto =
                        x.momento(riga, c, *m, genere[i] == Genere::Data ? Stile::Data : Stile::Momento);
                    ++celle;
                    break;
                }
                [[fallthrough]];
            case Genere::Testo: {
                const QString testo = v.toString();
                if (testo.isEmpty())
                    break;
                scritto = x.testo(riga, c, testo, Stile::Normale);
                larghezze[i] = std::max(larghezze[i], std::min(int(testo.size()) + 2, 60));
                ++celle;
                break;
            }
            }
        }
        if (!scritto) {
            motivo = motivoXlsx(x.guasto(), destinazione);
            return false;
        }
        // Stopped here, the workbook stays in the private folder, which goes with it.
        if (avanzamento && !avanzamento(int(riga))) {
            motivo = Esportazione::annullata();
            return false;
        }
        return true;
    });
    for (int i = 0; scritto && i < larghezze.size(); ++i)
        scritto = x.larghezza(quint16(i), larghezze[i]);
    // Closed also after a failure, to let go of its files.
    const bool chiuso = x.chiudi();
    if (!esito)
        return Errore{esito.errore()};
    if (!scritto || !chiuso)
        return Errore{motivoXlsx(x.guasto(), destinazione)};
    if (auto intero = x.rileggi(qint64(riga) + 1, celle); !intero)
        return Errore{intero.errore()};
    if (const auto motivo = mettiAlPosto(provvisorio, destinazione))
        return Errore{*motivo};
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

QString Esportazione::annullata() {
    return QStringLiteral("esportazione annullata");
}

Esito<int> Esportazione::scrivi(const Archivio& archivio, const std::optional<QList<qint32>>& codici,
                                const QString& percorso, Formato formato, const Avanzamento& avanzamento) {
    const QFileInfo destinazione(percorso);
    if (const auto motivo = ostacolo(destinazione))
        return Errore{*motivo};
    Tabella tabella;
    tabella.foglio = QStringLiteral("Modelli");
    tabella.intestazioni = intestazioni();
    tabella.colonne = Archivio::colonneEsportate();
    tabella.righe = [&](const Righe& riga) { return archivio.scorriEsportazione(codici, riga); };
    return formato == Formato::Csv ? scriviCsv(tabella, destinazione, avanzamento)
                                   : scriviXlsx(tabella, destinazione, avanzamento);
}

Esito<int> Esportazione::scriviTabella(const Tabella& tabella, const QString& percorso, Formato formato,
                                       const Avanzamento& avanzamento) {
    const QFileInfo destinazione(percorso);
    if (const auto motivo = ostacolo(destinazione))
        return Errore{*motivo};
    return formato == Formato::Csv ? scriviCsv(tabella, destinazione, avanzamento)
                                   : scriviXlsx(tabella, destinazione, avanzamento);
}

} // namespace offertix

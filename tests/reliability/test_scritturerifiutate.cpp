// A full disk, a read-only file, a read-only folder: every store of every window is refused
// with a message that says why, the window stays open with every text the user typed, nothing
// is published, and the file is byte for byte as before and whole. The same stores without a
// fault reach the file, so it is the fault that stops them.

#include "core/parametri.h"
#include "store/archivio.h"
#include "tests/support/banco.h"
#include "tests/reliability/condizioni.h"
#include "tests/reliability/verifiche.h"

#include <QDir>
#include <QLineEdit>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>
#include <optional>
#include <tuple>

using namespace offertix;

namespace {

// Builds one test row for each pairing of a fault with a store. Each row makes its own register in
// a temporary folder, records its fingerprint, and only then puts the fault in place, so the
// preparation is never hindered. A window is then opened on that file through Banco, filled,
// calculated and made to store. Messages, texts and shared state are checked while the window
// lives, the file after it is gone. The rows add their results to conti, which cleanupTestCase
// prints.
enum class Intralcio { Nessuno, DiscoPieno, DiscoTmpfs, FileSolaLettura, CartellaSolaLettura };

// The text serves both as the start of the row name and as the key in conti, so two faults with
// the same text would have their figures merged.
QString descrivi(Intralcio g) {
    switch (g) {
    case Intralcio::Nessuno:
        return QStringLiteral("nessun guasto");
    case Intralcio::DiscoPieno:
        return QStringLiteral("disco pieno");
    case Intralcio::DiscoTmpfs:
        return QStringLiteral("tmpfs pieno");
    case Intralcio::FileSolaLettura:
        return QStringLiteral("file di sola lettura");
    case Intralcio::CartellaSolaLettura:
        return QStringLiteral("cartella di sola lettura");
    }
    return {};
}

// Ties references, not copies, so both states must outlive the comparison. A field left out of
// this list could be changed by a refused store without the test noticing.
auto membri(const StatoPreventivo& s) {
    return std::tie(s.CodiceModello, s.DescrModello, s.VolGrezzoMatrice, s.VolCalcMatrice, s.VolCalcPunzone,
                    s.VolGrezzoPunzone, s.CostoTotMateriali, s.CostoLavorazione, s.CostoProgettazione,
                    s.CostoMateriali, s.CostoPortastampo, s.CostoNormalizzati, s.CostoIniezione,
                    s.CostoCarrelli, s.CostoAggiuntivi, s.CostoTrattamenti, s.TotaliValidi);
}

// Figures per fault: stores tried, refused with the reason, windows that kept their texts,
// files unchanged.
struct Conto {
    // A row is counted in prove just before its last file checks, and in fileIntatti after them.
    // The difference is therefore the rows whose file changed; rows that fail earlier or are
    // skipped appear in neither.
    int prove = 0, rifiutate = 0, testiTenuti = 0, fileIntatti = 0, arrivate = 0;
};
// Lives outside the test function because the figures must add up across rows.
QMap<QString, Conto> conti;

} // namespace

Q_DECLARE_METATYPE(Intralcio)
Q_DECLARE_METATYPE(Finestra)

class TestScrittureRifiutate : public QObject {
    Q_OBJECT

public:
    // Before QApplication and its threads: the mount namespace for the tmpfs.
    static void initMain() { Condizioni::preparaMontaggi(); }

private slots:
    // Runs before each row, so code that uses the default locale does not depend on the machine's
    // settings.
    void init() { QLocale::setDefault(QLocale::c()); }
    void cleanupTestCase();
    void rifiutata_data();
    void rifiutata();
};

// Five faults by eight stores give 40 rows, named for example "disco pieno: frmCosti, Conferma".
void TestScrittureRifiutate::rifiutata_data() {
    QTest::addColumn<Intralcio>("guasto");
    QTest::addColumn<Finestra>("finestra");
    QTest::addColumn<QString>("pulsante");
    QTest::addColumn<Testi>("digitati"); // empty: "2" in every field
    QTest::addColumn<QString>("messaggio");

    // messaggio holds only the beginning of the expected text; rifiutata appends the reason, which
    // depends on the fault.
    struct Via {
        const char* nome;
        Finestra finestra;
        const char* pulsante;
        Testi digitati;
        const char* messaggio;
    };
    // The file starts with models 1 and 2, so code 3 makes the first store an insertion, while
    // code 1 makes the second a change of description.
    const Via vie[] = {
        {"frmMain, Salva di un modello nuovo",
         Finestra::Main,
         "cmdSalva",
         {{"cboCodice", "3"}, {"cboDescr", "Coperchio nuovo"}},
         "Impossibile salvare il modello: "},
        {"frmMain, Salva di una descrizione",
         Finestra::Main,
         "cmdSalva",
         {{"cboCodice", "1"}, {"cboDescr", "Stampo rinominato"}},
         "Impossibile salvare il modello: "},
        {"frmMain, Elimina",
         Finestra::Main,
         "cmdElimina",
         {{"cboCodice", "1"}},
         "Impossibile eliminare il modello: "},
        {"frmLavorazioni, Conferma",
         Finestra::Lavorazioni,
         "Command8",
         {},
         "Impossibile salvare le lavorazioni: "},
        {"frmMateriali, Conferma",
         Finestra::Materiali,
         "Command8",
         {},
         "Impossibile salvare i materiali del modello 1: "},
        {"frmCosti, Conferma", Finestra::Costi, "Command8", {}, "Impossibile salvare i costi aggiuntivi: "},
        {"frmParametri, Conferma", Finestra::Parametri, "Command8", {}, "Impossibile salvare i parametri: "},
        {"frmCalcolo, Conferma",
         Finestra::Calcolo,
         "Command8",
         {},
         "Impossibile salvare il riepilogo del modello: "},
    };
    for (Intralcio g : {Intralcio::Nessuno, Intralcio::DiscoPieno, Intralcio::DiscoTmpfs,
                        Intralcio::FileSolaLettura, Intralcio::CartellaSolaLettura})
        for (const Via& v : vie)
            QTest::addRow("%s: %s", qPrintable(descrivi(g)), v.nome)
                << g << v.finestra << QString::fromLatin1(v.pulsante) << v.digitati
                << QString::fromUtf8(v.messaggio);
}

void TestScrittureRifiutate::rifiutata() {
    QFETCH(Intralcio, guasto);
    QFETCH(Finestra, finestra);
    QFETCH(QString, pulsante);
    QFETCH(Testi, digitati);
    QFETCH(QString, messaggio);

    QTemporaryDir base;
    QVERIFY(base.isValid());
    const QString dati = base.filePath(QStringLiteral("dati"));
    QVERIFY(QDir().mkpath(dati));
    // Mounted before the register is created, so that the file lies on the tmpfs, and filled only
    // later. Declared after base, it is destroyed while the folder still exists.
    std::optional<Condizioni::DiscoTmpfs> tmpfs;
    if (guasto == Intralcio::DiscoTmpfs) {
        tmpfs.emplace(dati, 512);
        if (!tmpfs->montato())
            QSKIP(qPrintable(QStringLiteral("un tmpfs non si può montare qui: %1").arg(tmpfs->errore())));
    }
    const QString percorso = QDir(dati).filePath(QStringLiteral("Offertix.mdb"));
    {
        // The inner block closes this register before the fingerprint is taken and the window's
        // own register is opened.
        auto a = Archivio::apri(percorso);
        QVERIFY2(a.ok(), qPrintable(a.errore()));
        Archivio& archivio = *a.valore();
        QVERIFY(archivio.salvaModello({1, QStringLiteral("Stampo")}).ok());
        QVERIFY(archivio.salvaModello({2, QStringLiteral("Altro")}).ok());
        QVERIFY(archivio.salvaParametri(Parametri::predefiniti()).ok());
        // Model 1 gets 1.0 in every column of each sheet. The fields are later filled with "2", so
        // a store that goes through has something to change.
        for (Foglio f : {Foglio::Costi, Foglio::Lavorazioni, Foglio::Materiali, Foglio::Totali}) {
            Riga riga;
            for (const QString& c : Archivio::colonne(f))
                riga.insert(c, 1.0);
            QVERIFY(archivio.salvaRiga(f, 1, riga).ok());
        }
    }
    const QByteArray prima = Verifiche::impronta(percorso);
    const auto elenco = Verifiche::fotografia(dati);

    // Optional, so that only the chosen fault is set up and it can be lifted before the row ends.
    std::optional<Condizioni::DiscoPieno> pieno;
    std::optional<Condizioni::SolaLettura> sola;
    switch (guasto) {
    case Intralcio::Nessuno:
        break;
    case Intralcio::DiscoPieno:
        pieno.emplace();
        break;
    case Intralcio::DiscoTmpfs:
        QVERIFY(tmpfs->riempi());
        break;
    case Intralcio::FileSolaLettura:
        sola.emplace(percorso);
        // Permissions do not stop a privileged user such as root. Without this check the row would
        // blame the window for a store that nothing hindered.
        QVERIFY2(sola->efficace(), "il file si può ancora scrivere");
        break;
    case Intralcio::CartellaSolaLettura:
        sola.emplace(dati);
        QVERIFY2(sola->efficace(), "nella cartella si può ancora scrivere");
        break;
    }

    // The count is shared by all rows, so only its growth from here shows that this row met the
    // full disk.
    const int rifiutatePrima = Condizioni::DiscoPieno::rifiutate();
    bool testiTenuti = false;
    QStringList rifiuti;
    {
        // The program starts on the file as it is now.
        auto a = Archivio::apri(percorso);
        QVERIFY2(a.ok(), qPrintable(a.errore()));
        Banco b(*a.valore());
        // Matches the model in the file. TotaliValidi starts true so that a refused store which
        // cleared it would show in the comparison of the states.
        b.stato.CodiceModello = 1;
        b.stato.DescrModello = QStringLiteral("Stampo");
        b.stato.TotaliValidi = true;
        b.apri(finestra);
        // The field names come from the open window, so this has to follow apri.
        if (digitati.isEmpty()) {
            for (const QString& c : b.campi())
                digitati.insert(c, QStringLiteral("2"));
        }
        b.scrivi(digitati);
        // The results the calculation writes belong to what the user sees before the store.
        b.calcola();
        // Typing and calculating must raise no message, or it would be mixed with those of the
        // button.
        QCOMPARE(b.messaggi.prendi(), QStringList());
        const Testi visti = b.testi();
        // A real copy, taken after the calculation, so that only changes made by the store count.
        const StatoPreventivo statoPrima = b.stato;

        // The answer must be ready before the button is pressed, because the question comes up
        // during premi.
        if (pulsante == QLatin1String("cmdElimina"))
            b.messaggi.rispondi(true);
        b.premi(pulsante);
        const QStringList testi = b.messaggi.prendi();
        for (const QString& t : testi)
            if (t.startsWith(QLatin1String("Impossibile")))
                rifiuti << t;

        if (guasto == Intralcio::Nessuno) {
            QCOMPARE(rifiuti, QStringList());
        } else {
            const QString motivo = guasto == Intralcio::DiscoPieno || guasto == Intralcio::DiscoTmpfs
                                       ? QStringLiteral("il disco è pieno")
                                       : QStringLiteral("il file o la sua cartella sono di sola lettura");
            // The whole list is compared, so a second refusal also fails. For frmCosti on a full
            // disk the one text is "Impossibile salvare i costi aggiuntivi: il disco è pieno !".
            QCOMPARE(rifiuti, QStringList{messaggio + motivo + QStringLiteral(" !")});
            QVERIFY(b.finestra()->isVisible());
            QCOMPARE(b.testi(), visti);
            QVERIFY(membri(b.stato) == membri(statoPrima));
            testiTenuti = true;
        }
    }
    // Proves that writes were really turned away by the simulated full disk, and not for some
    // other reason.
    if (guasto == Intralcio::DiscoPieno)
        QVERIFY(Condizioni::DiscoPieno::rifiutate() > rifiutatePrima);
    const QByteArray dopo = Verifiche::impronta(percorso);
    auto elencoDopo = Verifiche::fotografia(dati);
    // The tmpfs was filled after elenco was taken, so this entry would make the two listings
    // differ.
    elencoDopo.remove(QStringLiteral("riempimento"));
    // The faults are lifted only after the fingerprint and listing are taken, and before the
    // integrity check. The tmpfs stays, since unmounting it would take the file away.
    sola.reset();
    pieno.reset();
    QCOMPARE(Verifiche::integrita(percorso, true), QStringLiteral("ok"));

    Conto& conto = conti[descrivi(guasto)];
    ++conto.prove;
    if (guasto == Intralcio::Nessuno) {
        // Unhindered, the same store reaches the file.
        QVERIFY(dopo != prima);
        ++conto.arrivate;
        return;
    }
    QCOMPARE(dopo, prima);
    QCOMPARE(elencoDopo, elenco);
    // Adds 1, as the exact comparison above has already passed.
    conto.rifiutate += int(rifiuti.size());
    conto.testiTenuti += testiTenuti ? 1 : 0;
    conto.fileIntatti += 1;
}

void TestScrittureRifiutate::cleanupTestCase() {
    for (auto it = conti.cbegin(); it != conti.cend(); ++it) {
        const Conto& c = it.value();
        if (it.key() == descrivi(Intralcio::Nessuno))
            Verifiche::cifre(QStringLiteral("scritture rifiutate"),
                             QStringLiteral("%1: %2 salvataggi provati, %3 arrivati nel file")
                                 .arg(it.key())
                                 .arg(c.prove)
                                 .arg(c.arrivate));
        else
            Verifiche::cifre(
                QStringLiteral("scritture rifiutate"),
                QStringLiteral("%1: %2 salvataggi provati, %3 rifiutati con il motivo, %4 finestre "
                               "rimaste aperte con ogni testo, %5 file identici byte per byte e "
                               "integri; file cambiati o danneggiati %6")
                    .arg(it.key())
                    .arg(c.prove)
                    .arg(c.rifiutate)
                    .arg(c.testiTenuti)
                    .arg(c.fileIntatti)
                    .arg(c.prove - c.fileIntatti));
    }
    // Without mounts the tmpfs rows are skipped before they reach conti, so the loop prints
    // nothing for them and this line stands in.
    if (!Condizioni::montaggiPossibili())
        Verifiche::cifre(QStringLiteral("scritture rifiutate"),
                         QStringLiteral("tmpfs pieno: non provato, qui non si possono montare file system"));
}

QTEST_MAIN(TestScrittureRifiutate)
#include "test_scritturerifiutate.moc"

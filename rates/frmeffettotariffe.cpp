#include "rates/frmeffettotariffe.h"

#include "core/messaggi.h"
#include "rates/frmstoriatariffe.h"
#include "rates/modelloeffetto.h"
#include "rates/riprezzo.h"
#include "rates/tariffeinvigore.h"
#include "register/esportazione.h"
#include "register/sceltaesportazione.h"
#include "store/archivio.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSortFilterProxyModel>
#include <QTableView>
#include <QVBoxLayout>

namespace offertix {

namespace {

QString chiediFile(QWidget* finestra) {
    return SceltaEsportazione::chiedi(finestra, QStringLiteral("Esporta l'effetto delle tariffe"),
                                      QStringLiteral("Effetto delle tariffe.xlsx"));
}

QString euro(double v) {
    return QLocale().toString(v, 'f', 2) + QStringLiteral(" €");
}

// Filters on the code, the description and the customer, as "Elenco modelli" does. The causes
// are worked out only for the rows shown, so a sort by them, which would work out every row's,
// is not offered.
class FiltroEffetto : public QSortFilterProxyModel {
public:
    using QSortFilterProxyModel::QSortFilterProxyModel;
    void cerca(const QString& testo) {
        m_cerca = testo;
        invalidateFilter();
    }
    void sort(int colonna, Qt::SortOrder ordine) override {
        if (colonna != ModelloEffetto::Cause)
            QSortFilterProxyModel::sort(colonna, ordine);
    }

protected:
    bool filterAcceptsRow(int riga, const QModelIndex& genitore) const override {
        if (m_cerca.isEmpty())
            return true;
        for (const int c : {ModelloEffetto::Codice, ModelloEffetto::Descrizione, ModelloEffetto::Cliente})
            if (sourceModel()
                    ->index(riga, c, genitore)
                    .data()
                    .toString()
                    .contains(m_cerca, Qt::CaseInsensitive))
                return true;
        return false;
    }

private:
    QString m_cerca;
};

// Lets the window paint and take "Annulla" between two steps of a long work.
void respira() {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

} // namespace

frmEffettoTariffe::frmEffettoTariffe(Archivio& archivio, Messaggi& messaggi, QWidget* parent)
    : QWidget(parent, Qt::Window), m_archivio(archivio), m_messaggi(messaggi), m_sceltaFile(&chiediFile) {
    setObjectName(QStringLiteral("frmEffettoTariffe"));
    setWindowTitle(QStringLiteral("Effetto delle tariffe"));
    costruisci();
}

frmEffettoTariffe::~frmEffettoTariffe() = default;

void frmEffettoTariffe::costruisci() {
    auto* colonna = new QVBoxLayout(this);

    auto* sopra = new QHBoxLayout;
    auto* etichetta = new QLabel(QStringLiteral("&Tariffe di riferimento:"), this);
    m_riferimento = new QComboBox(this);
    m_riferimento->setObjectName(QStringLiteral("cboRiferimento"));
    m_riferimento->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    etichetta->setBuddy(m_riferimento);
    auto* etichettaCerca = new QLabel(QStringLiteral("&Cerca:"), this);
    m_cerca = new QLineEdit(this);
    m_cerca->setObjectName(QStringLiteral("txtCerca"));
    m_cerca->setClearButtonEnabled(true);
    m_cerca->setPlaceholderText(QStringLiteral("codice, descrizione o cliente"));
    etichettaCerca->setBuddy(m_cerca);
    sopra->addWidget(etichetta);
    sopra->addWidget(m_riferimento);
    sopra->addSpacing(16);
    sopra->addWidget(etichettaCerca);
    sopra->addWidget(m_cerca, 1);
    colonna->addLayout(sopra);

    m_modello = new ModelloEffetto(this);
    m_modello->impostaCause([this](const VoceEffetto& v) {
        const auto cause = EffettoTariffe::cause(m_archivio, v, m_riferimentoElenco);
        return cause ? *cause : QList<int>{};
    });
    auto* filtro = new FiltroEffetto(this);
    m_filtro = filtro;
    m_filtro->setSourceModel(m_modello);
    m_filtro->setSortRole(Qt::UserRole);
    m_filtro->setFilterCaseSensitivity(Qt::CaseInsensitive);
    m_filtro->setFilterKeyColumn(-1);
    m_tabella = new QTableView(this);
    m_tabella->setObjectName(QStringLiteral("tblEffetto"));
    m_tabella->setModel(m_filtro);
    m_tabella->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_tabella->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_tabella->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_tabella->setAlternatingRowColors(true);
    m_tabella->setWordWrap(false);
    m_tabella->verticalHeader()->hide();
    m_tabella->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_tabella->verticalHeader()->setDefaultSectionSize(m_tabella->fontMetrics().height() + 6);
    m_tabella->horizontalHeader()->setStretchLastSection(true);
    m_tabella->horizontalHeader()->setSortIndicatorShown(true);
    const int carattere = m_tabella->fontMetrics().averageCharWidth();
    const int larghezze[] = {7, 22, 18, 15, 13, 13, 12, 11};
    for (int i = 0; i < int(std::size(larghezze)); ++i)
        m_tabella->setColumnWidth(i, larghezze[i] * carattere + 12);
    colonna->addWidget(m_tabella, 1);

    m_piede = new QLabel(this);
    m_piede->setObjectName(QStringLiteral("lblTotali"));
    m_piede->setTextInteractionFlags(Qt::TextSelectableByMouse);
    colonna->addWidget(m_piede);

    auto* sotto = new QHBoxLayout;
    m_stato = new QLabel(this);
    m_stato->setObjectName(QStringLiteral("lblStato"));
    m_avanzamento = new QProgressBar(this);
    m_avanzamento->setObjectName(QStringLiteral("prgAvanzamento"));
    m_avanzamento->setMaximumWidth(240);
    m_avanzamento->hide();
    m_annulla = new QPushButton(QStringLiteral("Annulla"), this);
    m_annulla->setObjectName(QStringLiteral("cmdAnnulla"));
    m_annulla->hide();
    m_riprezza = new QPushButton(QStringLiteral("Ri&prezza"), this);
    m_riprezza->setObjectName(QStringLiteral("cmdRiprezza"));
    m_riprezza->setToolTip(QStringLiteral("Una nuova revisione dei modelli scelti alle tariffe attuali"));
    m_esporta = new QPushButton(QStringLiteral("&Esporta..."), this);
    m_esporta->setObjectName(QStringLiteral("cmdEsporta"));
    m_storia = new QPushButton(QStringLiteral("&Storia delle tariffe..."), this);
    m_storia->setObjectName(QStringLiteral("cmdStoria"));
    auto* chiudi = new QPushButton(QStringLiteral("C&hiudi"), this);
    chiudi->setObjectName(QStringLiteral("cmdChiudi"));
    sotto->addWidget(m_stato, 1);
    sotto->addWidget(m_avanzamento);
    sotto->addWidget(m_annulla);
    sotto->addSpacing(16);
    sotto->addWidget(m_riprezza);
    sotto->addWidget(m_esporta);
    sotto->addWidget(m_storia);
    sotto->addWidget(chiudi);
    colonna->addLayout(sotto);

    connect(m_cerca, &QLineEdit::textChanged, this, [this, filtro](const QString& testo) {
        filtro->cerca(testo.trimmed());
        aggiornaPiede();
    });
    connect(m_riferimento, &QComboBox::activated, this, [this] { elenca(modificaScelta()); });
    connect(m_annulla, &QPushButton::clicked, this, &frmEffettoTariffe::annulla);
    connect(m_riprezza, &QPushButton::clicked, this, &frmEffettoTariffe::riprezza);
    connect(m_esporta, &QPushButton::clicked, this, &frmEffettoTariffe::esporta);
    connect(m_storia, &QPushButton::clicked, this, &frmEffettoTariffe::apriStoria);
    connect(chiudi, &QPushButton::clicked, this, &QWidget::close);
    connect(m_tabella->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] {
        m_riprezza->setEnabled(!m_occupato && m_attuali && m_tabella->selectionModel()->hasSelection());
    });
    resize(1100, 560);
}

std::optional<int> frmEffettoTariffe::modificaScelta() const {
    const QVariant v = m_riferimento->currentData();
    return v.isValid() && v.toInt() >= 0 ? std::optional<int>(v.toInt()) : std::nullopt;
}

bool frmEffettoTariffe::carica() {
    const auto storia = m_archivio.storiaTariffe();
    if (!storia) {
        m_messaggi.avvisa(
            QStringLiteral("Impossibile leggere la storia delle tariffe: %1 !").arg(storia.errore()));
        return false;
    }
    m_riferimento->clear();
    m_riferimento->addItem(QStringLiteral("Tariffe attuali"), -1);
    // Newest first, each store once, with the rates as it left them.
    int ultima = 0;
    QList<std::pair<int, QString>> modifiche;
    for (const CambioTariffa& c : *storia)
        if (c.modifica != ultima) {
            modifiche.prepend({c.modifica, c.data});
            ultima = c.modifica;
        }
    for (int i = 0; i < modifiche.size(); ++i) {
        // The newest store left the rates in force now: "attuali" says it already.
        if (i == 0)
            continue;
        m_riferimento->addItem(
            QStringLiteral("In vigore dal %1").arg(ModelloEffetto::testoData(modifiche[i].second)),
            modifiche[i].first);
    }
    if (!modifiche.isEmpty())
        m_riferimento->addItem(
            QStringLiteral("In vigore prima del %1").arg(ModelloEffetto::testoData(modifiche.last().second)),
            0);
    return elenca(std::nullopt);
}

void frmEffettoTariffe::occupa(bool occupato) {
    m_occupato = occupato;
    m_avanzamento->setVisible(occupato);
    m_annulla->setVisible(occupato);
    m_riferimento->setEnabled(!occupato);
    m_esporta->setEnabled(!occupato);
    m_riprezza->setEnabled(!occupato && m_attuali && m_tabella->selectionModel()->hasSelection());
    m_tabella->setSortingEnabled(!occupato);
}

bool frmEffettoTariffe::elenca(std::optional<int> modifica) {
    if (m_occupato)
        return false;
    const auto attuali = m_archivio.leggiParametri();
    if (!attuali) {
        m_messaggi.avvisa(QStringLiteral("Impossibile leggere i parametri: %1 !").arg(attuali.errore()));
        return false;
    }
    if (!*attuali) {
        m_modello->svuota();
        m_stato->setText(QStringLiteral("Le tariffe non sono ancora state confermate."));
        aggiornaPiede();
        return true;
    }
    RigaParametri riferimento = **attuali;
    if (modifica) {
        const auto storia = m_archivio.storiaTariffe();
        if (!storia) {
            m_messaggi.avvisa(
                QStringLiteral("Impossibile leggere la storia delle tariffe: %1 !").arg(storia.errore()));
            return false;
        }
        riferimento = TariffeInVigore::dopo(**attuali, *storia, *modifica);
    }
    m_attuali = !modifica;
    m_riferimentoElenco = riferimento;
    const auto quanti = m_archivio.contaModelli();
    m_modello->svuota();
    m_annullato = false;
    m_avanzamento->setRange(0, quanti ? std::max(1, *quanti) : 0);
    m_avanzamento->setValue(0);
    m_stato->setText(QStringLiteral("Lettura dei modelli..."));
    occupa(true);
    // The view shows the rows in the order they come; sorting waits for the whole listing.
    m_tabella->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    m_filtro->sort(-1);

    const QPointer<frmEffettoTariffe> vivo(this);
    QList<VoceEffetto> inAttesa;
    QElapsedTimer orologio;
    orologio.start();
    int nonRicalcolabili = 0;
    const auto esito = EffettoTariffe::scorri(
        m_archivio, riferimento,
        [&](const VoceEffetto* voce, int letti) {
            if (voce)
                inAttesa.append(*voce);
            if (letti % m_blocco == 0 || orologio.elapsed() > 100) {
                const bool prime = m_modello->rowCount() == 0 && !inAttesa.isEmpty();
                m_modello->aggiungi(inAttesa);
                inAttesa.clear();
                if (prime)
                    adattaColonne();
                m_avanzamento->setValue(std::min(letti, m_avanzamento->maximum()));
                respira();
                orologio.restart();
            }
            return !m_annullato;
        },
        &nonRicalcolabili, false);
    const bool prime = m_modello->rowCount() == 0 && !inAttesa.isEmpty();
    m_modello->aggiungi(inAttesa);
    if (prime)
        adattaColonne();
    occupa(false);
    if (m_chiudiDopo) {
        close();
        return false;
    }
    if (!esito) {
        m_stato->setText(QString());
        m_messaggi.avvisa(QStringLiteral("Impossibile leggere le revisioni: %1 !").arg(esito.errore()));
        aggiornaPiede();
        return false;
    }
    QString stato = m_annullato ? QStringLiteral("Elenco interrotto: mostra i modelli letti fin qui.")
                                : QStringLiteral("Elenco completo.");
    if (nonRicalcolabili > 0)
        stato += QStringLiteral(" %1 modelli non si possono ricalcolare.").arg(nonRicalcolabili);
    m_stato->setText(stato);
    aggiornaPiede();
    return true;
}

void frmEffettoTariffe::adattaColonne() {
    // To the rows in view and the headers, then a description never wider than forty
    // characters; the causes take the rest.
    m_tabella->resizeColumnsToContents();
    const int carattere = m_tabella->fontMetrics().averageCharWidth();
    for (const int c : {int(ModelloEffetto::Descrizione), int(ModelloEffetto::Cliente)})
        m_tabella->setColumnWidth(c, std::min(m_tabella->columnWidth(c), 40 * carattere));
}

void frmEffettoTariffe::aggiornaPiede() {
    double totale = 0, ricalcolato = 0;
    const int righe = m_filtro->rowCount();
    for (int r = 0; r < righe; ++r) {
        const VoceEffetto& v = m_modello->voci()[m_filtro->mapToSource(m_filtro->index(r, 0)).row()];
        totale += v.totale;
        ricalcolato += v.ricalcolato;
    }
    QString testo = QStringLiteral("%1 modelli   Totale revisioni: %2   Ricalcolato: %3   Differenza: %4")
                        .arg(righe)
                        .arg(euro(totale), euro(ricalcolato), euro(ricalcolato - totale));
    if (totale != 0)
        testo += QStringLiteral(" (%1 %)").arg(
            QLocale().toString((ricalcolato - totale) / totale * 100.0, 'f', 2));
    m_piede->setText(testo);
}

void frmEffettoTariffe::riprezza() {
    if (m_occupato || !m_attuali)
        return;
    QList<int> righe; // of the model, in the view's order
    for (const QModelIndex& i : m_tabella->selectionModel()->selectedRows())
        if (const int r = m_filtro->mapToSource(i).row(); !m_modello->eRiprezzata(r))
            righe << r;
    std::sort(righe.begin(), righe.end());
    if (righe.isEmpty())
        return;
    const QString domanda =
        righe.size() == 1
            ? QStringLiteral(
                  "Riprezzare il modello %1 con le tariffe attuali? Si aggiunge una nuova revisione.")
                  .arg(m_modello->voci()[righe.first()].codice)
            : QStringLiteral("Riprezzare %1 modelli con le tariffe attuali? Per ognuno si aggiunge una nuova "
                             "revisione.")
                  .arg(righe.size());
    if (!m_messaggi.chiedi(domanda))
        return;
    const auto attuali = m_archivio.leggiParametri();
    if (!attuali || !*attuali) {
        m_messaggi.avvisa(QStringLiteral("Impossibile leggere i parametri: %1 !")
                              .arg(attuali ? QStringLiteral("la tabella è vuota") : attuali.errore()));
        return;
    }
    m_annullato = false;
    m_avanzamento->setRange(0, int(righe.size()));
    m_avanzamento->setValue(0);
    m_stato->setText(QStringLiteral("Riprezzo dei modelli..."));
    occupa(true);
    QList<qint32> fatti, saltati;
    QString guasto;
    for (int i = 0; i < righe.size() && !m_annullato; ++i) {
        const VoceEffetto v = m_modello->voci()[righe[i]];
        const auto esito = Riprezzo::modello(m_archivio, v.codice, v.revisione, **attuali);
        if (!esito) {
            guasto = QStringLiteral("Impossibile riprezzare il modello %1: %2 !")
                         .arg(v.codice)
                         .arg(esito.errore());
            break;
        }
        if (*esito == Riprezzo::Esito::Saltato) {
            saltati << v.codice;
        } else {
            fatti << v.codice;
            const auto revisioni = m_archivio.revisioni(v.codice);
            if (revisioni && !revisioni->isEmpty()) {
                const Revisione& r = revisioni->last();
                m_modello->riprezzata(righe[i], r.numero, r.data,
                                      r.importi.value(QStringLiteral("v11")).value_or(v.ricalcolato));
            }
        }
        m_avanzamento->setValue(i + 1);
        respira();
    }
    occupa(false);
    aggiornaPiede();
    m_stato->setText(QStringLiteral("Riprezzati %1 modelli.").arg(fatti.size()));
    if (!fatti.isEmpty())
        emit riprezzati(fatti);
    if (!saltati.isEmpty()) {
        QStringList codici;
        for (const qint32 c : saltati)
            codici << QString::number(c);
        m_messaggi.avvisa(
            QStringLiteral("Non riprezzati, perché un altro programma li ha eliminati o confermati "
                           "di nuovo: %1.")
                .arg(codici.join(QStringLiteral(", "))));
    }
    if (!guasto.isEmpty())
        m_messaggi.avvisa(guasto);
    if (m_chiudiDopo)
        close();
}

void frmEffettoTariffe::esporta() {
    if (m_occupato || !m_sceltaFile)
        return;
    const QString percorso = m_sceltaFile(this);
    if (percorso.isEmpty())
        return;
    const auto formato = Esportazione::formatoDi(percorso);
    if (!formato) {
        m_messaggi.avvisa(QStringLiteral("Il file deve avere l'estensione .xlsx o .csv !"));
        return;
    }
    Esportazione::Tabella tabella;
    tabella.foglio = QStringLiteral("Effetto delle tariffe");
    const auto colonna = [&](const char* intestazione, TipoValore tipo) {
        tabella.intestazioni << QString::fromUtf8(intestazione);
        tabella.colonne << ColonnaEsportata{{}, {}, tipo};
    };
    colonna("Codice", TipoValore::Intero);
    colonna("Descrizione", TipoValore::Testo);
    colonna("Cliente", TipoValore::Testo);
    colonna("Revisione", TipoValore::Intero);
    colonna("Data della revisione", TipoValore::DataOra);
    colonna("Totale della revisione", TipoValore::Numero);
    colonna("Totale ricalcolato", TipoValore::Numero);
    colonna("Differenza", TipoValore::Numero);
    colonna("Differenza %", TipoValore::Numero);
    colonna("Tariffe che la causano", TipoValore::Testo);
    tabella.importi = {5, 6, 7};
    tabella.righe = [this](const Esportazione::Righe& riga) -> Esito<void> {
        for (int r = 0; r < m_filtro->rowCount(); ++r) {
            const int sorgente = m_filtro->mapToSource(m_filtro->index(r, 0)).row();
            const VoceEffetto& v = m_modello->voci()[sorgente];
            const auto p = ModelloEffetto::percentuale(v);
            const QVariantList valori{v.codice,
                                      v.descr,
                                      v.cliente.isEmpty() ? QVariant() : QVariant(v.cliente),
                                      v.revisione,
                                      v.data,
                                      v.totale,
                                      v.ricalcolato,
                                      ModelloEffetto::differenza(v),
                                      p ? QVariant(*p) : QVariant(),
                                      ModelloEffetto::testoCause(m_modello->cause(sorgente))};
            QString motivo;
            if (!riga(valori, motivo))
                return Errore{motivo};
        }
        return {};
    };
    const auto scritto = Esportazione::scriviTabella(tabella, percorso, *formato);
    if (!scritto) {
        m_messaggi.avvisa(QStringLiteral("Esportazione non riuscita: %1 !").arg(scritto.errore()));
        return;
    }
    m_stato->setText(
        QStringLiteral("Esportati %1 modelli in %2.").arg(*scritto).arg(QDir::toNativeSeparators(percorso)));
}

void frmEffettoTariffe::apriStoria() {
    auto* storia = new frmStoriaTariffe(m_archivio, m_messaggi, this);
    storia->setAttribute(Qt::WA_DeleteOnClose);
    if (!storia->carica()) {
        delete storia;
        return;
    }
    storia->show();
    storia->raise();
    storia->activateWindow();
}

void frmEffettoTariffe::closeEvent(QCloseEvent* evento) {
    // A reading or a re-pricing under way stops at its next model, then the window closes.
    if (m_occupato) {
        m_annullato = true;
        m_chiudiDopo = true;
        evento->ignore();
        return;
    }
    QWidget::closeEvent(evento);
}

} // namespace offertix

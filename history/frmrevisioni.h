#pragma once
// frmRevisioni: a model's revisions, oldest first: number, date, user, the quote's total and the
// difference from the previous revision, and the difference of the actual cost when it was
// typed. From the chosen revision: its summary read-only ("&Apri", a double click or Enter),
// the comparison with the previous one, its actual cost ("Consuntivo..."), its calculation sheet
// in PDF for the shop ("Distinta di calcolo...").

#include "history/confronto.h"
#include "store/archivio.h"

#include <QPointer>
#include <functional>
#include <QWidget>

class QTableWidget;

namespace offertix {

class Messaggi;
class frmConfronto;
class frmConsuntivo;
class frmRevisione;

class frmRevisioni : public QWidget {
    Q_OBJECT
public:
    frmRevisioni(Archivio& archivio, Messaggi& messaggi, qint32 codice, const QString& descr,
                 Confronto::Didascalie didascalie, QWidget* genitore = nullptr);
    // How the list's last column names a revision's origin: "Conferma", "Preventivo rapido",
    // "Riprezzo della rev. 2".
    static QString origine(const Revisione& revisione);

    void ricarica();
    qint32 codice() const { return m_codice; }
    const QList<Revisione>& revisioni() const { return m_revisioni; }
    // The chosen revision's number, or 0.
    int numeroScelto() const;
    void scegli(int numero);

    // What the buttons do on the chosen revision; the window opened, or nullptr after a message.
    frmRevisione* apri();
    frmConfronto* confronta();
    frmConsuntivo* consuntivo();
    // Writes the chosen revision's calculation sheet where the user says; its pages, or 0 after a
    // message or when the user chose no file.
    int distinta();

    // Asks where the calculation sheet goes (the system's save dialog unless set); empty: nowhere.
    std::function<QString(QWidget* finestra, const QString& proposto)> percorsoDistinta;

signals:
    // Actual costs were stored: the register shows them.
    void consuntivoSalvato(qint32 codice);

private:
    // The chosen revision's number, or 0 after saying that none is chosen.
    int numeroChiesto();
    std::optional<CopiaRevisione> copia(int numero);

    Archivio& m_archivio;
    Messaggi& m_messaggi;
    qint32 m_codice;
    QString m_descr;
    Confronto::Didascalie m_didascalie;
    QList<Revisione> m_revisioni;
    QTableWidget* m_tabella = nullptr;
};

} // namespace offertix

#pragma once
// Banco: one window of the program on a database file, as the program builds it, with fake
// message boxes and CAD link, for the reliability tests that type into its fields and press
// its store button.

#include "core/calcolo.h"
#include "core/statopreventivo.h"
#include "store/archivio.h"
#include "tests/support/fintaaperturaparametri.h"
#include "tests/support/fintaautomazione.h"
#include "tests/support/fintimessaggi.h"

#include <QString>
#include <QStringList>
#include <memory>

class QLineEdit;
class QWidget;

namespace offertix {

enum class Finestra { Main, Lavorazioni, Materiali, Costi, Parametri, Calcolo };

class Banco {
public:
    explicit Banco(Archivio& archivio) : m_archivio(archivio) {}
    ~Banco();

    // Builds the window, loads it as the program does when it opens it, and shows it; a sheet
    // is given principale as its main window.
    void apri(Finestra finestra, QWidget* principale = nullptr);
    QWidget* finestra() const { return m_finestra.get(); }
    // Deletes the window, as the program does when it closes.
    void chiudi() { m_finestra.reset(); }
    Finestra tipo() const { return m_tipo; }

    // The text fields a user types numbers into: every "txt" field; for the main window the
    // code box.
    QStringList campi() const;
    QLineEdit* campo(const QString& nome) const;
    // Every field's text, the main window's two boxes included.
    Testi testi() const;
    void scrivi(const Testi& testi);

    // The calculation button, where the window has one; false when it has none.
    bool calcola();
    // The store button: Conferma, or Salva on the main window.
    void conferma();
    void premi(const QString& pulsante);

    StatoPreventivo stato;
    FintiMessaggi messaggi;
    FintaAutomazione cad;
    FintaAperturaParametri parametri;

private:
    Archivio& m_archivio;
    Finestra m_tipo = Finestra::Main;
    std::unique_ptr<QWidget> m_finestra;
};

QString nome(Finestra finestra);

} // namespace offertix

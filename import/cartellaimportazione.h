#pragma once
// CartellaImportazione: the importer's own folder beside its target, ".NUOVO.mdb.importazione",
// where everything that must have a name while the import runs (the new database and its
// journal, until the new file is whole and takes the target's name) lives, and nothing else.
//
// Promises: the folder is the owner's only (0700) and what is made in it is 0600; it is removed
// with its contents when the object goes, and by SIGTERM, SIGINT, SIGHUP or SIGQUIT (the
// process then ends as the signal would end it). A run killed without a chance to clean (SIGKILL,
// a power cut) leaves the folder, and the next run for the same target removes what that run
// left: only the names this class makes, never anything else, never the target. The folder is
// locked while in use, so a second import to the same target is refused instead of taking over
// files that are still being written.

#include "core/esito.h"

#include <QString>
#include <memory>

namespace offertix {

class CartellaImportazione {
public:
    // The folder for the target destinazione (a file that does not exist yet), made or taken
    // over from a killed earlier run.
    static Esito<std::unique_ptr<CartellaImportazione>> prepara(const QString& destinazione);
    ~CartellaImportazione();
    CartellaImportazione(const CartellaImportazione&) = delete;
    CartellaImportazione& operator=(const CartellaImportazione&) = delete;

    QString percorso() const { return m_percorso; }
    // Where the new database is built; it takes the target's name through mettiAlPosto.
    QString database() const;
    // A file with no name, open for reading and writing, 0600, closed on exec: gone with its
    // last descriptor however the process ends. The caller owns the descriptor.
    Esito<int> fileSenzaNome();
    // Gives database() the target's name, never replacing a file there, with the mode a new
    // file of the user's would have.
    Esito<void> mettiAlPosto(const QString& destinazione);

    // The name of the folder for destinazione.
    static QString percorsoPer(const QString& destinazione);
    // Removes, in cartella, the folders of killed runs for targets whose names match modello
    // (a wildcard, as "Offertix-conversione-??????.mdb"): only unlocked ones, only their own
    // files. For targets that take a new name at each run.
    static void togliAvanzi(const QString& cartella, const QString& modello);

private:
    CartellaImportazione(QString percorso, int descrittore, unsigned maschera);
    void togli();

    QString m_percorso;
    int m_descrittore = -1;  // the folder, open and locked
    unsigned m_maschera = 0; // the process's file mode mask before prepara
};

} // namespace offertix

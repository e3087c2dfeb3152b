#include "app/misuratore.h"

#include "cad/misuratoreparte.h"
#include "sheets/avanzamentolettura.h"

namespace offertix {

namespace {

// A quick quote's reading as a part-file reading shows itself: the hourglass, then from 0.3 s
// the window with "Annulla", which stops the reader at once.
class MisuratoreConAvanzamento : public cad::MisuratoreRapido {
public:
    explicit MisuratoreConAvanzamento(const QString& lettore) : m_avanzamento(nullptr), m_parte(lettore) {
        m_parte.impostaAvanzamento(&m_avanzamento);
    }
    Esito<cad::MisureRapide> misura(const QString& file, const cad::SceltaRapida& scelta) override {
        return m_parte.misura(file, scelta);
    }

private:
    AvanzamentoLettura m_avanzamento;
    cad::MisuratoreParte m_parte;
};

} // namespace

std::unique_ptr<cad::MisuratoreRapido> creaMisuratoreParte(const QString& lettore) {
#ifdef Q_OS_WIN
    // The reader needs Open CASCADE, which the Windows build does not carry: the quick quote
    // says it is not available rather than ask for a package that Windows has not.
    Q_UNUSED(lettore);
    return nullptr;
#else
    return std::make_unique<MisuratoreConAvanzamento>(lettore);
#endif
}

} // namespace offertix

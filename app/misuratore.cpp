#include "app/misuratore.h"

#include "cad/misuratoreparte.h"
#include "sheets/avanzamentolettura.h"

namespace offertix {

namespace {

// A quick quote's reading as a part-file reading shows itself: the hourglass, then from 0.3 s
// the window with "Annulla", which stops the reader at once. The window is made at the first
// reading, not at the program's start.
class MisuratoreConAvanzamento : public cad::MisuratoreRapido {
public:
    explicit MisuratoreConAvanzamento(const QString& lettore) : m_parte(lettore) {}
    Esito<cad::MisureRapide> misura(const QString& file, const cad::SceltaRapida& scelta) override {
        if (!m_avanzamento) {
            m_avanzamento = std::make_unique<AvanzamentoLettura>(nullptr);
            m_parte.impostaAvanzamento(m_avanzamento.get());
        }
        return m_parte.misura(file, scelta);
    }

private:
    std::unique_ptr<AvanzamentoLettura> m_avanzamento;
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

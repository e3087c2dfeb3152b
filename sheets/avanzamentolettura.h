#pragma once
// AvanzamentoLettura: the window shown while a part file is read ("dlgLetturaParte"): the
// file's name, the seconds gone, a busy bar and "Annulla", which stops the reading at once
// (so does Escape, or closing the window). It appears only when a reading lasts beyond a
// moment, and goes when the reading ends.

#include "cad/avanzamento.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QTimer>
#include <memory>

class QDialog;
class QLabel;
class QWidget;

namespace offertix {

class AvanzamentoLettura : public cad::Avanzamento {
public:
    explicit AvanzamentoLettura(QWidget* genitore);
    ~AvanzamentoLettura() override;
    AvanzamentoLettura(const AvanzamentoLettura&) = delete;
    AvanzamentoLettura& operator=(const AvanzamentoLettura&) = delete;

    void inizia(const QString& file, std::function<void()> annulla) override;
    void finisce() override;
    QList<QObject*> ammessi() const override;

    // How long a reading runs before the window shows.
    static constexpr int ritardoMs = 300;

private:
    void aggiorna();

    std::unique_ptr<QDialog> m_finestra;
    QLabel* m_testo = nullptr;
    QString m_nome;
    std::function<void()> m_annulla;
    QElapsedTimer m_durata;
    QTimer m_mostra;
    QTimer m_secondi;
};

} // namespace offertix

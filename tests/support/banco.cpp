#include "tests/support/banco.h"

#include "app/frmmain.h"
#include "params/frmparametri.h"
#include "sheets/frmcosti.h"
#include "sheets/frmlavorazioni.h"
#include "sheets/frmmateriali.h"
#include "summary/frmcalcolo.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <algorithm>

namespace offertix {

namespace {

int numero(const QString& campo) {
    return campo.mid(3).toInt();
}

} // namespace

QString nome(Finestra finestra) {
    switch (finestra) {
    case Finestra::Main:
        return QStringLiteral("frmMain");
    case Finestra::Lavorazioni:
        return QStringLiteral("frmLavorazioni");
    case Finestra::Materiali:
        return QStringLiteral("frmMateriali");
    case Finestra::Costi:
        return QStringLiteral("frmCosti");
    case Finestra::Parametri:
        return QStringLiteral("frmParametri");
    case Finestra::Calcolo:
        return QStringLiteral("frmCalcolo");
    }
    return {};
}

Banco::~Banco() = default;

void Banco::apri(Finestra finestra, QWidget* principale) {
    m_tipo = finestra;
    m_finestra.reset();
    switch (finestra) {
    case Finestra::Main:
        m_finestra = std::make_unique<frmMain>(m_archivio, stato, messaggi);
        break;
    case Finestra::Lavorazioni: {
        auto f = std::make_unique<frmLavorazioni>(m_archivio, stato, messaggi, cad, parametri, principale);
        f->carica();
        m_finestra = std::move(f);
        break;
    }
    case Finestra::Materiali: {
        auto f = std::make_unique<frmMateriali>(m_archivio, stato, messaggi, parametri, principale);
        f->carica();
        m_finestra = std::move(f);
        break;
    }
    case Finestra::Costi: {
        auto f = std::make_unique<frmCosti>(m_archivio, stato, messaggi, parametri, principale);
        f->carica();
        m_finestra = std::move(f);
        break;
    }
    case Finestra::Parametri: {
        auto f = std::make_unique<frmParametri>(m_archivio, stato, messaggi);
        QVERIFY(f->carica());
        m_finestra = std::move(f);
        break;
    }
    case Finestra::Calcolo: {
        auto f = std::make_unique<frmCalcolo>(m_archivio, stato, messaggi, principale);
        f->carica();
        m_finestra = std::move(f);
        break;
    }
    }
    m_finestra->show();
    m_finestra->activateWindow();
}

QStringList Banco::campi() const {
    QStringList nomi;
    if (m_tipo == Finestra::Main)
        return {QStringLiteral("cboCodice")};
    for (const QLineEdit* c : m_finestra->findChildren<QLineEdit*>())
        if (c->objectName().startsWith(QLatin1String("txt")))
            nomi << c->objectName();
    std::sort(nomi.begin(), nomi.end(),
              [](const QString& a, const QString& b) { return numero(a) < numero(b); });
    return nomi;
}

QLineEdit* Banco::campo(const QString& nome) const {
    if (auto* box = m_finestra->findChild<QComboBox*>(nome))
        return box->lineEdit();
    return m_finestra->findChild<QLineEdit*>(nome);
}

Testi Banco::testi() const {
    Testi t;
    for (const QLineEdit* c : m_finestra->findChildren<QLineEdit*>())
        if (c->objectName().startsWith(QLatin1String("txt")))
            t.insert(c->objectName(), c->text());
    for (const QComboBox* box : m_finestra->findChildren<QComboBox*>())
        t.insert(box->objectName(), box->currentText());
    return t;
}

void Banco::scrivi(const Testi& testi) {
    for (auto it = testi.cbegin(); it != testi.cend(); ++it) {
        if (auto* box = m_finestra->findChild<QComboBox*>(it.key()))
            box->setEditText(it.value());
        else if (auto* c = m_finestra->findChild<QLineEdit*>(it.key()))
            c->setText(it.value());
    }
}

bool Banco::calcola() {
    auto* p = m_finestra->findChild<QPushButton*>(QStringLiteral("cmdCalcola"));
    if (!p)
        return false;
    p->click();
    return true;
}

void Banco::conferma() {
    premi(m_tipo == Finestra::Main ? QStringLiteral("cmdSalva") : QStringLiteral("Command8"));
}

void Banco::premi(const QString& pulsante) {
    auto* p = m_finestra->findChild<QPushButton*>(pulsante);
    QVERIFY2(p, qPrintable(pulsante));
    p->click();
}

} // namespace offertix

#pragma once
// FintaAperturaParametri: stands in for the parameter sheet opened modally by a calculator.
// Counts the openings and runs what the test wants "while the sheet is open" (for instance,
// storing a changed rate), then returns as the closed sheet would.

#include "params/aperturaparametri.h"

#include <functional>

namespace offertix {

class FintaAperturaParametri : public AperturaParametri {
public:
    void apriModale(QWidget* chiamante) override {
        ++aperture;
        ultimoChiamante = chiamante;
        if (mentreAperta)
            mentreAperta();
    }

    int aperture = 0;
    QWidget* ultimoChiamante = nullptr;
    std::function<void()> mentreAperta;
};

} // namespace offertix

#pragma once
// How a calculator sheet opens the parameter sheet: modally, returning once it has closed,
// confirmed or cancelled, so that the caller then recalculates with the rates just stored.

class QWidget;

namespace offertix {

class AperturaParametri {
public:
    virtual ~AperturaParametri() = default;
    virtual void apriModale(QWidget* chiamante) = 0;
};

} // namespace offertix

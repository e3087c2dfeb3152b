#pragma once
// Varco: what an opened register passes before its first write and before every read of
// revisions, when the opening left its file's quick check running aside. The opening owns the
// check; the register sees only this gate.

#include "store/verificaindisparte.h"

#include <optional>

namespace offertix {

class Varco {
public:
    // The register is about to be written: a list read aside is no longer its list.
    virtual void primaDiScrivere() = 0;
    // The check's result, waiting for it when it still runs. Given once; nullopt afterwards.
    virtual std::optional<VerificaInDisparte::Risultato> esito() = 0;

protected:
    ~Varco() = default;
};

} // namespace offertix

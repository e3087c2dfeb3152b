#pragma once
// The reader of a part's measures for a quick quote, beside the program.

#include <QString>
#include <memory>

namespace offertix::cad {
class MisuratoreRapido;
}

namespace offertix {

// The measures of a part file read by the reader at lettore (offertix-parte), as the part-file
// chain reads a file, under the same limits; nullptr where the build has no such reader (Windows).
std::unique_ptr<cad::MisuratoreRapido> creaMisuratoreParte(const QString& lettore);

} // namespace offertix

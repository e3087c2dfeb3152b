#pragma once

class QWidget;

namespace offertix {

// Sets to "0" every text field of the window, at every depth (frames and tab pages too), in
// creation order, whose objectName begins exactly with "txt" and whose text is exactly empty.
// A text of blanks, a field named "Txt1" and every other kind of control are left alone.
void AzzeraCampiVuoti(QWidget* finestra);

} // namespace offertix

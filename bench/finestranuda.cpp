// The physical floor of the program's start as a process: QApplication, one bare QWidget of
// the main window's size shown, the process ending right after its first paint, as the program
// does under OFFERTIX_ESCI_DOPO_AVVIO.
//
//   finestra_nuda LARGHEZZA ALTEZZA

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>
#include <cstdlib>

namespace {

class DopoPittura : public QObject {
public:
    bool eventFilter(QObject* oggetto, QEvent* evento) override {
        if (evento->type() == QEvent::Paint && !m_fatto) {
            m_fatto = true;
            QTimer::singleShot(0, qApp, [] { QCoreApplication::exit(0); });
        }
        return QObject::eventFilter(oggetto, evento);
    }

private:
    bool m_fatto = false;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QWidget finestra;
    finestra.resize(argc > 2 ? std::atoi(argv[1]) : 660, argc > 2 ? std::atoi(argv[2]) : 460);
    DopoPittura dopo;
    finestra.installEventFilter(&dopo);
    finestra.show();
    return app.exec();
}

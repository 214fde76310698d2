// The reference of the idle benchmark: a minimal Qt window whose only work is one 1 s timer
// that shows the time.
#include <QApplication>
#include <QLabel>
#include <QTime>
#include <QTimer>

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QLabel clock;
    clock.resize(320, 120);
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, &clock, [&clock] {
        clock.setText(QTime::currentTime().toString(QStringLiteral("hh:mm:ss")));
    });
    tick.start(1000);
    clock.show();
    return QApplication::exec();
}

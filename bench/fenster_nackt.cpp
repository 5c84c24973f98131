// The yardstick of the start-up benchmark: a bare Qt Widgets window of the
// same size that loads the same libraries as Kelvaro (widgets, network with
// TLS, SQLite) and ends as soon as it is on screen.
#include <sqlite3.h>
#include <QApplication>
#include <QLabel>
#include <QMainWindow>
#include <QSslSocket>
#include <QStyleFactory>

#include "fensterbench.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
    const bool tls = QSslSocket::supportsSsl();
    sqlite3* db = nullptr;
    sqlite3_open(":memory:", &db);

    QMainWindow fenster;
    fenster.setCentralWidget(
        new QLabel(tls ? QStringLiteral("Fenster") : QStringLiteral("Fenster ohne TLS"), &fenster));
    fenster.resize(480, 900);
    EndeBeiSichtbarkeit ende(&fenster, [] { return 0; });
    fenster.show();
    return QApplication::exec();
}

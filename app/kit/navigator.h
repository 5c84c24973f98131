// The stack of screens over the home screen, with named routes.
#pragma once

#include <qcoro/qcorotask.h>
#include <QHash>
#include <QPointer>
#include <QStackedWidget>
#include <QVariant>
#include <functional>

class Bildschirm;

class Navigator : public QStackedWidget {
    Q_OBJECT
  public:
    using Fabrik = std::function<Bildschirm*()>;

    explicit Navigator(QWidget* home, QWidget* parent = nullptr);

    // Every route makes its screen anew each time it is opened.
    void registriere(const QString& route, Fabrik fabrik);
    bool hatRoute(const QString& route) const;

    // Opens the route's screen on top and ends with the result the screen
    // closes with. An unknown route opens nothing and ends at once, empty.
    QCoro::Task<QVariant> push(QString route);

    // The screen on top, or null while the home screen shows.
    Bildschirm* oben() const;

    // The navigator that holds a widget, or null.
    static Navigator* von(const QWidget* context);

  protected:
    bool eventFilter(QObject* objekt, QEvent* event) override;

  private:
    void entferne(Bildschirm* bildschirm);

    QHash<QString, Fabrik> routen_;
    QHash<Bildschirm*, QPointer<QWidget>> fokusVorher_;
    bool popupBeiEscape_ = false;
};

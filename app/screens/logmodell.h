// The lines of the connection log for a list view, newest first. The model
// shows a copy of the lines taken at its last redraw (cheap: the list shares
// its data until the log changes), so it never reads a line the log no
// longer has.
#pragma once

#include <QAbstractListModel>
#include <QStringList>

class LogModell : public QAbstractListModel {
    Q_OBJECT
  public:
    explicit LogModell(QObject* parent = nullptr);

    void setzeZeilen(QStringList zeilen);

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

  private:
    QStringList zeilen_;
};

#include "screens/logmodell.h"

#include "kit/klartext.h"

LogModell::LogModell(QObject* parent) : QAbstractListModel(parent) {}

void LogModell::setzeZeilen(QStringList zeilen) {
    beginResetModel();
    zeilen_ = std::move(zeilen);
    endResetModel();
}

int LogModell::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(zeilen_.size());
}

QVariant LogModell::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= zeilen_.size()) {
        return {};
    }
    if (role == Qt::DisplayRole) {
        // One row per line, whatever the text holds: a line break shows as a
        // mark. Of a very long line (another installation may have written
        // it) only the start is laid out.
        QString zeile = klartext::gekuerzt(zeilen_[index.row()]);
        return zeile.replace(QLatin1Char('\n'), QStringLiteral(" \u21b5 "));
    }
    if (role == Qt::ToolTipRole) {
        // The whole line as written, never read as markup.
        return klartext::tooltip(zeilen_[index.row()]);
    }
    return {};
}

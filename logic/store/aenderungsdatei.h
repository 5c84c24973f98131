// Changes the store could not take by the end of a run, kept in a file beside
// it for the next start. Private to the store layer.
#pragma once

#include <QDateTime>
#include <QString>
#include <optional>
#include <string>
#include <vector>

struct ZurueckgelegteAenderung {
    std::string sammlung;  // the collection's table
    // What the store held when the change began, as far as the run knew it: a
    // change is written later only over exactly that, never over a document
    // its run could not read or that has changed since.
    bool basisBekannt = false;
    std::optional<std::string> basis;  // none: there was no document
    std::string text;                  // the new document
};

namespace aenderungsdatei {

// "kelvaro.sqlite.pending": read back and written at the next start.
QString pfad(const QString& speicherPfad);
// A free name "kelvaro.sqlite.unapplied-<zeit>" for changes that can never be
// written; kept for the user, never read by the program.
QString beiseitePfad(const QString& speicherPfad, const QDateTime& zeit);

// Writes the file as a whole, readable by its owner alone: written under a
// temporary name and renamed, so that a crash leaves the old file or the new
// one. False when it could not be written.
bool schreibe(const QString& datei, const std::vector<ZurueckgelegteAenderung>& aenderungen);
// None when the file cannot be read or is not such a file.
std::optional<std::vector<ZurueckgelegteAenderung>> lies(const QString& datei);

}  // namespace aenderungsdatei

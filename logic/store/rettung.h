// What still reads in a store file that is unreadable as a whole (cut short,
// pages of garbage). Private to the store layer.
#pragma once

#include <QString>
#include <QStringList>

struct sqlite3;

struct Rettung {
    QStringList uebernommen;  // tables whose rows all came over
    QStringList teilweise;    // tables of which only the first rows read
    QStringList verloren;     // tables of which nothing read
};

// Copies, row by row, whatever still reads from the store file `alt` into the
// open store `neu`, whose tables are already in shape: each collection's
// document into its collection, the rows of any other table into a table of
// the same name and columns. `alt` is only read.
Rettung rette(const QString& alt, sqlite3* neu);

#pragma once
// What every benchmark over a generated church does around its figures: a
// home folder with the church database made as the installation makes it,
// timings in milliseconds, and the memory the process holds.
#include <QElapsedTimer>
#include <QString>

#include <QHash>
#include <QList>
#include <QPair>
#include <QVariant>

#include <functional>
#include <vector>

class Database;

namespace bench {

// Benchmarks run without a desktop unless the caller chose a Qt platform.
void preferOffscreen();

// Makes the church database at `path` from the installation's schema, with
// `fill` adding the generated rows before the file appears. Stops the run
// with the reason when the file cannot be made.
void createChurchDatabase(const QString &path, const std::function<void(Database &)> &fill = {});

// Points the settings in the current home folder at the church database, as
// the installation leaves them.
void useChurchDatabase(const QString &path);

// The run's church in the folder `home`: made the program's home, with the
// church database "igreja.db" made in it (createChurchDatabase) and the
// settings pointing at it. Gives the database's path.
QString installChurch(const QString &home, const std::function<void(Database &)> &fill = {});

double elapsedMs(const QElapsedTimer &timer);

// The middle one of `values` (of the two middle ones, the larger).
double median(std::vector<double> values);

// The median of `runs` timings of `work`, in milliseconds: one slow run
// (a cold cache, a busy machine) does not move it.
double medianMs(const std::function<void()> &work, int runs);

// The process's resident memory (VmRSS) in KiB, 0 when it cannot be read.
long residentKiB();

// Named parameters of a statement (":name" in its text) and their values.
using Parameters = QList<QPair<QString, QVariant>>;

// The baseline of every statement the program runs: the same SQL prepared
// and stepped through every row with SQLite's C API, each column read as
// text, on the program's own connection of `db`. The connection is the
// program's so that COLLATE PTBR, the Portuguese order the file declares, is
// the collation the program registers on it (Qt's QCollator over ICU, the
// same comparisons), and FOLD() the same function. On a PostgreSQL server
// the same through libpq's PQexecParams (the values as text). `row`, when
// given, gets each row's columns. Gives the number of rows; a statement that
// fails stops the run.
int stepBare(Database &db, const QString &sql, const Parameters &parameters = {},
             const std::function<void(const QStringList &columns)> &row = {});

// The same values as a list of named parameters.
Parameters parameters(const QHash<QString, QVariant> &values);

// The plainest outside way to make a PDF of text lines: `lines` piped
// through enscript (text to PostScript: A4, Courier, Latin-1, which holds
// every Portuguese letter) and Ghostscript's ps2pdf into `pdf`, on as many
// pages as the report it stands beside (`pages`): the lines spread evenly
// over them, long lines cut rather than wrapped, in Courier 8 or the size
// below it that holds a page's lines. Gives the pages enscript made. Stops
// the run when the pipeline fails.
int outsidePdf(const QStringList &lines, const QString &pdf, int pages, bool landscape = false);

// A report's time beside outsidePdf's, with the pipeline's start-up told
// apart: starting enscript and Ghostscript costs a few tenths of a second
// whatever the document, most of the time of a short one.
struct OutsidePdfTime
{
    double ms = 0; // the outside PDF, from its statement on
    double startUpMs = 0; // of which outsidePdf over one line
    int pages = 0; // the outside PDF's pages

    // Times outsidePdf over one line into `pdf`, median of `runs`.
    void measureStartUp(const QString &pdf, bool landscape, int runs);
    // "3496.2 ms, 97 pages (ours 97), 412.0 ms of it start-up"
    QString describe(int ourPages) const;
    // Ours beside it, whole and past the start-up: "0.28x enscript | ps2pdf,
    // 0.31x its time past start-up"
    QString compare(double ourMs) const;
};

} // namespace bench

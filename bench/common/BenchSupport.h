#pragma once
// What every benchmark over a generated church does around its figures: a
// home folder with the church database made as the installation makes it,
// timings in milliseconds, and the memory the process holds.
#include <QElapsedTimer>
#include <QString>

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

} // namespace bench

#pragma once
// How far a long piece of the engine's work has come, and the user's way to
// stop it. Reading a report's rows, laying out its pages and drawing them
// into a PDF tell the observer in force on their thread after each step;
// when it answers false the work throws ReportCancelled and leaves nothing
// behind (a PDF being written is discarded, the chosen name untouched).
//
//     ProgressWindow window(parent, QStringLiteral("Lista geral"));   // an observer
//     ProgressObserver::Scope watching(window);
//     const ReportDocument doc = layoutReport(def, data);             // may throw ReportCancelled
//
// Without an observer the work runs to its end and the calls cost a test.
#include "ReportError.h"

namespace report {

class ProgressObserver
{
public:
    enum class Stage {
        Reading, // rows read (no total)
        Layout, // pages laid out (no total)
        Drawing, // pages drawn of a known total
    };

    virtual ~ProgressObserver() = default;
    // `done` steps of `total` (0 when not known yet); false stops the work.
    virtual bool progress(Stage stage, int done, int total) = 0;

    // Makes `observer` the one in force on this thread for the scope's lifetime.
    class Scope
    {
    public:
        explicit Scope(ProgressObserver &observer);
        ~Scope();
        Scope(const Scope &) = delete;
        Scope &operator=(const Scope &) = delete;

    private:
        ProgressObserver *m_previous;
    };
};

// Stopped by the user: not a failure to report, nothing was left behind.
class ReportCancelled : public ReportError
{
public:
    ReportCancelled()
        : ReportError(QStringLiteral("Cancelado pelo usuário."))
    { }
};

// Tells the observer in force, if any; throws ReportCancelled when it says stop.
void reportProgress(ProgressObserver::Stage stage, int done, int total = 0);

} // namespace report

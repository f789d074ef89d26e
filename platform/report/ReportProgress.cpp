/*
 * Keeps one observer pointer per thread. Each Scope saves the previous pointer and restores it
 * when destroyed, so scopes nest; reportProgress throws ReportCancelled when the observer answers
 * false.
 */
#include "ReportProgress.h"

namespace report {

namespace {

ProgressObserver *&current()
{
    thread_local ProgressObserver *observer = nullptr;
    return observer;
}

} // namespace

ProgressObserver::Scope::Scope(ProgressObserver &observer)
    : m_previous(current())
{
    current() = &observer;
}

ProgressObserver::Scope::~Scope()
{
    current() = m_previous;
}

void reportProgress(ProgressObserver::Stage stage, int done, int total)
{
    if (ProgressObserver *observer = current(); observer && !observer->progress(stage, done, total))
        throw ReportCancelled();
}

} // namespace report

#include "PendingRows.h"

#include "Dataset.h"
#include "HandlerGuard.h"

bool postPendingRows(QWidget *owner, std::initializer_list<Dataset *> datasets)
{
    for (Dataset *dataset : datasets) {
        if (!dataset || !dataset->isActive() || dataset->state() == Dataset::State::Browse)
            continue;
        if (!guarded(owner, [dataset] { dataset->post(); }))
            return false;
    }
    return true;
}

#include "PendingRows.h"

#include "Dataset.h"
#include "HandlerGuard.h"

bool postPendingRows(QWidget *owner, std::initializer_list<Dataset *> datasets)
{
    for (Dataset *dataset : datasets) {
        if (!dataset || !dataset->isActive() || dataset->state() == Dataset::State::Browse)
            continue;
        // A new row left blank goes with the window, as moving away drops it.
        if (!guarded(owner, [dataset] { static_cast<void>(dataset->post()); }))
            return false;
    }
    return true;
}

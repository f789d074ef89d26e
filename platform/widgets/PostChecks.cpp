/*
 * One CheckList per dataset, found by its object name among the dataset's direct children, holds
 * the dataset's single before-post hook. Before each post it runs the check of each owner that
 * still exists, in the order they were added. Owners are held by QPointer, so a destroyed owner's
 * check is skipped and removed on the next post.
 */
#include "PostChecks.h"

#include "Dataset.h"

#include <QList>
#include <QObject>
#include <QPointer>

namespace {

// Lives on the dataset as its child and is what the dataset calls.
class CheckList : public QObject
{
public:
    explicit CheckList(Dataset *dataset)
        : QObject(dataset)
    {
        setObjectName(QStringLiteral("postChecks"));
        dataset->setBeforePost([this](Dataset &d) { runAll(d); });
    }

    void add(QObject *owner, std::function<void(Dataset &)> check)
    {
        // Removing before appending puts a replaced check at the end.
        m_checks.removeIf([owner](const Entry &e) { return e.owner == owner; });
        m_checks.append({owner, std::move(check)});
    }

private:
    struct Entry
    {
        QPointer<QObject> owner;
        std::function<void(Dataset &)> check;
    };

    void runAll(Dataset &dataset)
    {
        m_checks.removeIf([](const Entry &e) { return e.owner.isNull(); });
        const QList<Entry> checks = m_checks; // a check may add or remove
        for (const Entry &e : checks)
            if (e.owner)
                e.check(dataset);
    }

    QList<Entry> m_checks;
};

} // namespace

void PostChecks::add(Dataset *dataset, QObject *owner, std::function<void(Dataset &)> check)
{
    if (!dataset)
        return;
    // Looking up by name, direct children only, gives the same list on every call.
    auto *list = dataset->findChild<CheckList *>(QStringLiteral("postChecks"), Qt::FindDirectChildrenOnly);
    if (!list)
        list = new CheckList(dataset);
    list->add(owner, std::move(check));
}

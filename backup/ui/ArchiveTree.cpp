/*
 * Shows archive paths as a tree. Folders come from each path's folder part, with absolute ones
 * under a "(/)" root node and files as leaves. Ticks live in each node's check state, and the full
 * paths of ticked file nodes are mirrored into a sorted selection list the caller passes in. Space
 * and clicks on a check box only emit ToggleRequested; nodes are not user-checkable, so ticks
 * change only through Toggle.
 */
#include "ArchiveTree.h"

#include "Main.h"
#include "UiPaths.h"

#include <QCollator>
#include <QKeyEvent>
#include <QLocale>
#include <QMap>
#include <QMouseEvent>
#include <QStyle>
#include <QStyleOptionViewItem>

#include <algorithm>

namespace {

const QString RootNodeText = QStringLiteral("(/)");
constexpr int KindRole = Qt::UserRole;

// Needs list sorted ascending. ["a","c"] plus "b" gives ["a","b","c"]; adding "c" again leaves it
// unchanged.
void insertSorted(QStringList &list, const QString &value)
{
    const auto at = std::lower_bound(list.begin(), list.end(), value);
    if (at == list.end() || *at != value)
        list.insert(at, value);
}

// Removes the single matching entry when present; a missing value leaves the list as it is.
void removeSorted(QStringList &list, const QString &value)
{
    const auto at = std::lower_bound(list.begin(), list.end(), value);
    if (at != list.end() && *at == value)
        list.erase(at);
}

// Nodes sort by their text in Portuguese order: letter case and accents
// come after the letters themselves ("ata", "Ata", "Átrio", "bens").
class TArchiveNode : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;
    bool operator<(const QTreeWidgetItem &other) const override
    {
        // Built once, on the first comparison, and then shared by every later one.
        static const QCollator collator(QLocale(QLocale::Portuguese, QLocale::Brazil));
        return collator.compare(text(0), other.text(0)) < 0;
    }
};

// A null parent makes a top-level node. Setting Unchecked makes the check box appear, and the
// flags leave out ItemIsUserCheckable, so Qt never flips it on a click.
QTreeWidgetItem *newNode(QTreeWidgetItem *parent, QTreeWidget *tree, const QString &text, TImageIndex kind)
{
    auto *node = parent ? new TArchiveNode(parent) : new TArchiveNode(tree);
    node->setText(0, text);
    node->setIcon(0, ImageListIcon(kind));
    node->setData(0, KindRole, int(kind));
    node->setData(0, Qt::CheckStateRole, Qt::Unchecked);
    node->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
    return node;
}

} // namespace

TArchiveTree::TArchiveTree(QWidget *parent)
    : QTreeWidget(parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setEditTriggers(NoEditTriggers);
}

void TArchiveTree::Build(const QStringList &paths)
{
    clear();
    QStringList folders;
    for (const QString &path : paths) {
        // An empty folder part gets no folder node, so that file lands at top level, since
        // folderNodes.value gives nullptr for it.
        const QString folder = FolderPart(path);
        if (!folder.isEmpty())
            insertSorted(folders, folder);
    }
    QMap<QString, QTreeWidgetItem *> folderNodes;
    // Folder nodes are made before any file node, so each file finds its parent in folderNodes.
    for (const QString &folder : folders)
        folderNodes.insert(folder, GetFolderNode(folder));
    for (const QString &path : paths)
        newNode(folderNodes.value(FolderPart(path)), this, NamePart(path), ImgFile);
    // Sorts every level with TArchiveNode's collator order once all nodes exist.
    sortItems(0, Qt::AscendingOrder);
}

// Reuses existing nodes level by level: "/home/x" walks or makes "(/)", then "home", then "x". A
// relative folder starts at top level, and "/" alone gives the root node.
QTreeWidgetItem *TArchiveTree::GetFolderNode(const QString &folder)
{
    QTreeWidgetItem *node = nullptr;
    if (folder.startsWith(QLatin1Char('/'))) {
        node = FindChildNode(nullptr, RootNodeText);
        if (!node)
            node = newNode(nullptr, this, RootNodeText, ImgDrive);
    }
    for (const QString &name : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts)) {
        QTreeWidgetItem *child = FindChildNode(node, name);
        node = child ? child : newNode(node, this, name, ImgFolder);
    }
    return node;
}

QTreeWidgetItem *TArchiveTree::FindChildNode(QTreeWidgetItem *parent, const QString &text) const
{
    // A null parent searches the top-level nodes; the first exact text match wins.
    const int count = parent ? parent->childCount() : topLevelItemCount();
    for (int i = 0; i < count; ++i) {
        QTreeWidgetItem *child = parent ? parent->child(i) : topLevelItem(i);
        if (child->text(0) == text)
            return child;
    }
    return nullptr;
}

QString TArchiveTree::GetNodePath(const QTreeWidgetItem *node) const
{
    QString path = node->text(0);
    // Each ancestor adds its text and a slash, except a drive node, which adds just "/". So
    // "b.txt" under "x" under "(/)" gives "/x/b.txt", and under a top-level "docs" gives
    // "docs/b.txt".
    for (const QTreeWidgetItem *up = node->parent(); up; up = up->parent())
        path.prepend(up->data(0, KindRole).toInt() == ImgDrive ? QStringLiteral("/")
                                                               : up->text(0) + QLatin1Char('/'));
    return path;
}

bool TArchiveTree::IsTicked(const QTreeWidgetItem *node)
{
    return node->data(0, Qt::CheckStateRole).toInt() == Qt::Checked;
}

bool TArchiveTree::IsFileNode(const QTreeWidgetItem *node)
{
    return node->data(0, KindRole).toInt() == ImgFile;
}

// Only file nodes enter or leave the selection, keyed by their full path; folder ticks are state
// on the node alone.
void TArchiveTree::setTicked(QTreeWidgetItem *node, bool ticked, QStringList &selection)
{
    node->setData(0, Qt::CheckStateRole, ticked ? Qt::Checked : Qt::Unchecked);
    if (!IsFileNode(node))
        return;
    if (ticked)
        insertSorted(selection, GetNodePath(node));
    else
        removeSorted(selection, GetNodePath(node));
}

// Depth-first over all descendants; node itself is left to the caller.
void TArchiveTree::TickSubtree(QTreeWidgetItem *node, bool ticked, QStringList &selection)
{
    for (int i = 0; i < node->childCount(); ++i) {
        setTicked(node->child(i), ticked, selection);
        TickSubtree(node->child(i), ticked, selection);
    }
}

void TArchiveTree::Toggle(QTreeWidgetItem *node, QStringList &selection)
{
    const bool ticked = !IsTicked(node);
    setTicked(node, ticked, selection);
    TickSubtree(node, ticked, selection);
    // Ticking also marks every ancestor ticked, so the path to a ticked file shows. Unticking
    // leaves ancestors as they are, even when no child stays ticked.
    if (ticked) {
        for (QTreeWidgetItem *up = node->parent(); up; up = up->parent())
            up->setData(0, Qt::CheckStateRole, Qt::Checked);
    }
}

QRect TArchiveTree::CheckBoxRect(const QTreeWidgetItem *node) const
{
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    const QModelIndex index = indexFromItem(node);
    option.rect = visualRect(index);
    // Adding the flag makes the style place the check indicator inside the item's rectangle as it
    // would draw it.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    return style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, this);
}

void TArchiveTree::keyPressEvent(QKeyEvent *event)
{
    // Space on the current node asks for a toggle and is not passed on.
    if (event->key() == Qt::Key_Space && currentItem()) {
        emit ToggleRequested(currentItem());
        event->accept();
        return;
    }
    QTreeWidget::keyPressEvent(event);
}

void TArchiveTree::mousePressEvent(QMouseEvent *event)
{
    QTreeWidgetItem *node = itemAt(event->position().toPoint());
    // A press outside the check box goes to the base class for selection and expansion.
    if (node && CheckBoxRect(node).contains(event->position().toPoint())) {
        setCurrentItem(node);
        emit ToggleRequested(node);
        event->accept();
        return;
    }
    QTreeWidget::mousePressEvent(event);
}

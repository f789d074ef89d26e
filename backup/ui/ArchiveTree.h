// The restore tab's view of an archive: its files under their folders under
// the root, each with a tick box. Ticking a node ticks everything below it;
// the ticked files' full paths form the restore selection.
#pragma once

#include <QStringList>
#include <QTreeWidget>

class TArchiveTree : public QTreeWidget
{
    Q_OBJECT
public:
    explicit TArchiveTree(QWidget *parent = nullptr);

    // Rebuilds the tree from the archive's file paths, in table order; every
    // node starts unticked.
    void Build(const QStringList &paths);

    // The node for a folder ("/a/b/"), created with its parents when missing.
    QTreeWidgetItem *GetFolderNode(const QString &folder);
    // A direct child of parent (a top-level node without parent) whose text
    // is exactly text.
    QTreeWidgetItem *FindChildNode(QTreeWidgetItem *parent, const QString &text) const;
    // Full path of a file node; folders and the root have none of their own.
    QString GetNodePath(const QTreeWidgetItem *node) const;

    static bool IsTicked(const QTreeWidgetItem *node);
    static bool IsFileNode(const QTreeWidgetItem *node);

    // Flips the node's tick and applies it to everything below; the file
    // paths that change are added to or removed from selection (kept sorted).
    // A node that becomes ticked shows its ancestors ticked too.
    void Toggle(QTreeWidgetItem *node, QStringList &selection);

    // Where the tick box of a node is drawn, in viewport coordinates.
    QRect CheckBoxRect(const QTreeWidgetItem *node) const;

signals:
    // The user asked to flip a node (space key or a press on its tick box).
    void ToggleRequested(QTreeWidgetItem *node);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void setTicked(QTreeWidgetItem *node, bool ticked, QStringList &selection);
    void TickSubtree(QTreeWidgetItem *node, bool ticked, QStringList &selection);
};

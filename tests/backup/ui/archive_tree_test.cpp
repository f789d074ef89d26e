// The restore tree lists each level in Portuguese order, as a church
// secretary reads it, not in the order of character codes.
#include "ArchiveTree.h"

#include <gtest/gtest.h>

namespace {

TEST(ArchiveTree, EachLevelIsInPortugueseOrder)
{
    TArchiveTree tree;
    tree.Build({"/dados/bens.txt", "/dados/Átrio.doc", "/dados/ata.txt", "/dados/Zelador.txt",
                "/dados/ação.doc", "/dados/Ata.txt"});
    QTreeWidgetItem *folder = tree.topLevelItem(0);
    for (const char *name : {"dados"})
        folder = folder ? tree.FindChildNode(folder, QString::fromUtf8(name)) : nullptr;
    ASSERT_NE(folder, nullptr);
    QStringList names;
    for (int i = 0; i < folder->childCount(); ++i)
        names << folder->child(i)->text(0);
    EXPECT_EQ(names, QStringList({"ação.doc", "ata.txt", "Ata.txt", "Átrio.doc", "bens.txt", "Zelador.txt"}));
}

} // namespace

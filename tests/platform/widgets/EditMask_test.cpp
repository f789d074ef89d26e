#include "EditMask.h"

#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

struct MaskCase
{
    const char *designer;
    const char *qt;
    const char *typed;
    const char *stored;
};

// Each mask is put on a real QLineEdit and typed into, so the translation is
// checked by what Qt accepts, not by comparing strings alone.
TEST(EditMask, TypedTextIsStoredAsTheMaskSays)
{
    const MaskCase cases[] = {
        // postal code, literal hyphen kept
        {"00000\\-999;1;_", "99999-000;_", "12345678", "12345-678"},
        // the optional part may stay empty
        {"00000\\-999;1;_", "99999-000;_", "12345", "12345-"},
        // date with the slashes kept, blanks suppression dropped
        {"!99/99/0000;1;_", "00/00/9999;_", "01022024", "01/02/2024"},
        // literals left out of the stored value
        {"00000\\-999;0;_", "99999-000;_", "12345678", "12345678"},
        // letters forced to upper case; a designer literal that Qt reads as a mask character
        {">LL\\-0;1;_", ">AA-9;_", "ab7", "AB-7"},
        {"X00;1; ", "\\X99; ", "42", "X42"},
        // nothing typed: nothing stored, not the bare literals
        {"00000\\-999;1;_", "99999-000;_", "", ""},
    };
    for (const MaskCase &c : cases) {
        SCOPED_TRACE(c.designer);
        const EditMask mask = EditMask::fromDesigner(QString::fromUtf8(c.designer));
        EXPECT_EQ(mask.inputMask(), QString::fromUtf8(c.qt));

        QLineEdit edit;
        edit.setInputMask(mask.inputMask());
        edit.setCursorPosition(0);
        QTest::keyClicks(&edit, QString::fromUtf8(c.typed));
        EXPECT_EQ(mask.storedValue(edit.displayText()), QString::fromUtf8(c.stored));
    }
}

TEST(EditMask, NoMaskKeepsTheTextAsTyped)
{
    const EditMask mask = EditMask::fromDesigner(u"");
    EXPECT_TRUE(mask.isEmpty());
    EXPECT_EQ(mask.storedValue(QStringLiteral("qualquer coisa")), QStringLiteral("qualquer coisa"));
}

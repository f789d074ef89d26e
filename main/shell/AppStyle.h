#pragma once

class QApplication;

// The program's look: the Fusion style with our own style sheet, and Qt's
// Brazilian Portuguese translation so standard buttons read "Sim", "Não",
// "Cancelar".
namespace AppStyle {
// Makes the program's pictures and style sheet (Vesmar.qrc) available. The
// windows live in a static library, whose resources the linker would drop
// unless something refers to them: every window that shows our pictures
// calls this first.
void loadResources();

void apply(QApplication &app);
void installPortuguese(QApplication &app);
} // namespace AppStyle

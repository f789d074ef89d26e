#pragma once

#include <initializer_list>

class Dataset;
class QWidget;

// A register's window that closes with a row still being typed stores it,
// as a move to another row would; closing the dataset would otherwise drop
// what is on screen without a word. Called from the window's closeEvent:
// a row the database refuses stays pending with the error shown, and the
// answer is false so the window stays open.
[[nodiscard]] bool postPendingRows(QWidget *owner, std::initializer_list<Dataset *> datasets);

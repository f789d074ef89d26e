#pragma once

#include <functional>

class Dataset;
class QObject;

// A dataset holds one check run before each of its rows is stored; a window
// may need several (each masked edit bound to it, the window's own rule).
// These are kept together here and all run, in the order added.
//
//   PostChecks::add(dados, this, [](Dataset &d) { if (...) throw std::runtime_error("..."); });
//
// A check lasts as long as its owner; adding again for the same owner
// replaces that owner's check. Code that uses PostChecks on a dataset must
// not call Dataset::setBeforePost on it as well.
namespace PostChecks {
void add(Dataset *dataset, QObject *owner, std::function<void(Dataset &)> check);
}

#pragma once

#include <QString>

#include <stdexcept>

// Stops a send before anything leaves: the windows show the reason, in
// Portuguese, as it is given here.
[[noreturn]] inline void recusa(const QString &motivo)
{
    throw std::runtime_error(motivo.toStdString());
}

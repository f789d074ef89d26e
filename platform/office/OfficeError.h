#pragma once
#include <stdexcept>
#include <QString>

namespace office {

// A document that could not be filled, written, opened or printed; what() is
// the Portuguese text shown to the user.
class OfficeError : public std::runtime_error
{
public:
    explicit OfficeError(const QString &message)
        : std::runtime_error(message.toStdString())
    { }
    QString message() const { return QString::fromStdString(what()); }
};

} // namespace office

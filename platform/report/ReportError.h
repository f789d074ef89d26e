#pragma once
#include <stdexcept>
#include <QString>

namespace report {

// A failure of the report engine; what() is the Portuguese text shown to the user.
class ReportError : public std::runtime_error
{
public:
    explicit ReportError(const QString &message)
        : std::runtime_error(message.toStdString())
    { }
    QString message() const { return QString::fromStdString(what()); }
};

} // namespace report

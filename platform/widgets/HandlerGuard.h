#pragma once

#include "DatabaseError.h"

#include <QString>

#include <exception>
#include <type_traits>
#include <utility>

class QWidget;

// Exceptions must never cross the Qt event loop. Every handler that talks to
// the database or the file system runs through guarded(): an exception that
// escapes it is shown to the user in an error box with its own text (a
// database error with its Portuguese text), and the window stays as it was,
// usable.
//
//   connect(button, &QPushButton::clicked, this, guard(this, [this] { save(); }));

// Shows `text` in the error box every unforeseen failure uses.
void showHandlerError(QWidget *owner, const QString &text);
// A database failure: the user reads its Portuguese text, the technical one
// goes to the log.
void showDatabaseError(QWidget *owner, const DatabaseError &error);

// Runs `handler`; returns false when it threw (after the error box was shown).
template<class Handler> bool guarded(QWidget *owner, Handler &&handler) noexcept
{
    try {
        std::forward<Handler>(handler)();
        return true;
    } catch (const DatabaseError &error) {
        showDatabaseError(owner, error);
    } catch (const std::exception &error) {
        showHandlerError(owner, QString::fromUtf8(error.what()));
    } catch (...) {
        showHandlerError(owner, QStringLiteral("Erro inesperado."));
    }
    return false;
}

namespace handler_guard_detail {
// Calls `handler` with `args` when it takes them, else with none. A template
// of its own, so that the branch not taken depends on its parameters and is
// never compiled (clang compiles it when the branch sits in guard()'s lambda).
template<class Handler, class... Args> void callWithOrWithout(Handler &handler, Args &&...args)
{
    if constexpr (std::is_invocable_v<Handler &, Args...>)
        handler(std::forward<Args>(args)...);
    else
        handler();
}
} // namespace handler_guard_detail

// Wraps `handler` for a signal connection; the signal's arguments are passed
// on when the handler takes them (clicked(bool) may feed a handler of none).
template<class Handler> auto guard(QWidget *owner, Handler handler)
{
    return [owner, handler = std::move(handler)](auto &&...args) mutable {
        guarded(owner, [&] {
            handler_guard_detail::callWithOrWithout(handler, std::forward<decltype(args)>(args)...);
        });
    };
}

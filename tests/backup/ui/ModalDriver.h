// Answers the modal windows that an action under test opens. Each poll looks
// at the top modal window: the first queued handler may take it; otherwise a
// message box is answered with its default button and a finished status
// window is closed. Every action is posted, so the poll never blocks inside
// a nested event loop.
#pragma once

#include <QMessageBox>
#include <QObject>
#include <QStringList>
#include <QTimer>

#include <deque>
#include <functional>
#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

class QAbstractButton;

class TModalDriver : public QObject
{
public:
    // Returns true when it has dealt with the modal window it was given.
    using Handler = std::function<bool(QWidget *modal)>;

    TModalDriver();
    ~TModalDriver() override;

    void Then(Handler handler) { m_handlers.push_back(std::move(handler)); }
    // Queues the answer to the next message box whose text holds the given
    // part (any box when it is empty); boxes before it get their default.
    void Answer(QMessageBox::StandardButton button, const QString &textPart = {});
    bool AllHandled() const { return m_handlers.empty(); }

    // Text of every message box seen, in order.
    QStringList Messages;
    // Status bar text of every status window closed by the driver, and
    // whether the window showed it whole.
    QStringList StatusTexts;
    QList<bool> StatusTextsWhole;

    static void ClickLater(QAbstractButton *button);

private:
    void poll();
    bool answerMessageBox(QMessageBox *box, QMessageBox::StandardButton button);

    QTimer m_timer;
    std::deque<Handler> m_handlers;
};

// A handler that acts on the modal window only if it is of type Form.
template<class Form> TModalDriver::Handler OnForm(std::function<void(Form *)> action)
{
    return [action](QWidget *modal) {
        auto *form = qobject_cast<Form *>(modal);
        if (!form)
            return false;
        action(form);
        return true;
    };
}

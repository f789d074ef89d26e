#pragma once

namespace office {

// The one implementation of an interface that the program uses, which a test
// can swap for a recorder for a while:
//
//     class DocumentLauncher : public Replaceable<DocumentLauncher> { ... };
//     DocumentLauncher::current().open(path);              // in a window
//     DocumentLauncher::Replacement use(recorder);           // in its test
//
// Each interface defines Replaceable<Interface>::standard() beside it.
template<typename Interface> class Replaceable
{
public:
    static Interface &current() { return slot() ? *slot() : standard(); }

    // Makes `replacement` the current one for this object's lifetime.
    class Replacement
    {
    public:
        explicit Replacement(Interface &replacement)
            : m_previous(slot())
        {
            slot() = &replacement;
        }
        ~Replacement() { slot() = m_previous; }
        Replacement(const Replacement &) = delete;
        Replacement &operator=(const Replacement &) = delete;

    private:
        Interface *m_previous;
    };

private:
    static Interface *&slot()
    {
        static Interface *replacement = nullptr;
        return replacement;
    }
    static Interface &standard();
};

} // namespace office

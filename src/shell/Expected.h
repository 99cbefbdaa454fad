#pragma once

#include <QString>

#include <cassert>
#include <optional>
#include <tuple> // std::ignore, for a failure dropped on purpose
#include <utility>
#include <variant>

namespace kfm {

// A value or why there is none, in one [[nodiscard]] type: a failure cannot be dropped without a word
// (`std::ignore = Call();` says it was meant). Shaped after C++23's std::expected, which can replace it
// name for name once every compiler we build with has it. The reason is a plain sentence unless told.
template <class E>
class Unexpected
{
public:
    explicit Unexpected(E error) : m_error(std::move(error)) {}
    const E& error() const& { return m_error; }
    E&& error() && { return std::move(m_error); }

private:
    E m_error;
};
template <class E>
Unexpected(E) -> Unexpected<E>;

template <class T = void, class E = QString>
class [[nodiscard]] Expected
{
public:
    Expected()
        requires std::is_default_constructible_v<T>
        : m_state(std::in_place_index<0>)
    {
    }
    Expected(T value) : m_state(std::in_place_index<0>, std::move(value)) {}
    template <class G>
    Expected(Unexpected<G> failure) : m_state(std::in_place_index<1>, std::move(failure).error())
    {
    }

    bool has_value() const { return m_state.index() == 0; }
    explicit operator bool() const { return has_value(); }

    T& value() &
    {
        assert(has_value());
        return std::get<0>(m_state);
    }
    const T& value() const&
    {
        assert(has_value());
        return std::get<0>(m_state);
    }
    T&& value() &&
    {
        assert(has_value());
        return std::get<0>(std::move(m_state));
    }
    T& operator*() & { return value(); }
    const T& operator*() const& { return value(); }
    T&& operator*() && { return std::move(*this).value(); }
    T* operator->() { return &value(); }
    const T* operator->() const { return &value(); }
    template <class U>
    T value_or(U&& otherwise) const&
    {
        return has_value() ? value() : T(std::forward<U>(otherwise));
    }

    const E& error() const&
    {
        assert(!has_value());
        return std::get<1>(m_state);
    }
    E&& error() &&
    {
        assert(!has_value());
        return std::get<1>(std::move(m_state));
    }

private:
    std::variant<T, E> m_state;
};

template <class E>
class [[nodiscard]] Expected<void, E>
{
public:
    Expected() = default;
    template <class G>
    Expected(Unexpected<G> failure) : m_error(std::move(failure).error())
    {
    }

    bool has_value() const { return !m_error.has_value(); }
    explicit operator bool() const { return has_value(); }
    void value() const { assert(has_value()); }
    const E& error() const&
    {
        assert(!has_value());
        return *m_error;
    }
    E&& error() &&
    {
        assert(!has_value());
        return *std::move(m_error);
    }

private:
    std::optional<E> m_error;
};

// The reason of a failed `result`, or an empty text: for the places that hand a reason on as text, where
// an empty text means success. A failure that came without words must not read as one there.
template <class T>
QString ErrorText(const Expected<T, QString>& result)
{
    if (result)
        return {};
    return result.error().isEmpty() ? QStringLiteral("an error that gave no reason") : result.error();
}

} // namespace kfm

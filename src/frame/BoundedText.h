#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

// A text of at most N single-byte characters, stored inline so that texts
// can live in the library's static data and be passed around without the
// heap. Assigning a longer text keeps its first N characters, silently.
// The characters are always followed by a zero, so Data() can be handed to
// code that expects a zero-terminated text.
template <std::size_t N>
class TBoundedText {
    static_assert(N > 0, "a bounded text holds at least one character");

public:
    static constexpr std::size_t Capacity = N;

    // Only an empty text is zero throughout, so that records of texts can be
    // constant-initialised; a text made from characters sets those and the
    // zero after them, since clearing all 256 bytes of a short string cost
    // more than the rest of writing a number into it.
    constexpr TBoundedText() noexcept : Chars_{} {}
    constexpr TBoundedText(std::string_view text) noexcept { Assign(text); }
    constexpr TBoundedText(const char* text) noexcept { Assign(BoundedView(text, N)); }

    template <std::size_t M>
    constexpr TBoundedText(const TBoundedText<M>& other) noexcept
    {
        Assign(other.View());
    }

    constexpr TBoundedText& operator=(std::string_view text) noexcept
    {
        Assign(text);
        return *this;
    }

    constexpr TBoundedText& operator=(const char* text) noexcept
    {
        Assign(BoundedView(text, N));
        return *this;
    }

    template <std::size_t M>
    constexpr TBoundedText& operator=(const TBoundedText<M>& other) noexcept
    {
        Assign(other.View());
        return *this;
    }

    constexpr TBoundedText& operator+=(std::string_view text) noexcept
    {
        std::size_t length = Length_;
        const std::size_t count = text.size() < N - length ? text.size() : N - length;
        for (std::size_t i = 0; i < count; ++i) {
            Chars_[length + i] = text[i];
        }
        length += count;
        Chars_[length] = '\0';
        Length_ = static_cast<TLength>(length);
        return *this;
    }

    constexpr std::string_view View() const noexcept { return {Chars_, Length_}; }
    constexpr operator std::string_view() const noexcept { return View(); }
    std::string Str() const { return std::string(View()); }

    constexpr std::size_t Length() const noexcept { return Length_; }
    constexpr bool Empty() const noexcept { return Length_ == 0; }
    constexpr const char* Data() const noexcept { return Chars_; }

    // Reading past the end gives a zero rather than stale characters.
    constexpr char operator[](std::size_t index) const noexcept { return index < Length_ ? Chars_[index] : '\0'; }

    // Writes the text and a terminating zero, cutting the text so that no more
    // than bufferSize bytes are written in all.
    void CopyTo(char* buffer, std::size_t bufferSize) const noexcept
    {
        if (buffer == nullptr || bufferSize == 0) {
            return;
        }
        const std::size_t count = Length_ < bufferSize - 1 ? Length_ : bufferSize - 1;
        for (std::size_t i = 0; i < count; ++i) {
            buffer[i] = Chars_[i];
        }
        buffer[count] = '\0';
    }

    friend constexpr bool operator==(const TBoundedText& a, const TBoundedText& b) noexcept
    {
        return a.View() == b.View();
    }

    friend constexpr bool operator==(const TBoundedText& a, std::string_view b) noexcept { return a.View() == b; }

    // Without this, comparing with a literal would be ambiguous between the
    // two overloads above.
    friend constexpr bool operator==(const TBoundedText& a, const char* b) noexcept
    {
        return a.View() == BoundedView(b, N + 1);
    }

    template <std::size_t M>
    constexpr bool operator==(const TBoundedText<M>& other) const noexcept
    {
        return View() == other.View();
    }

private:
    using TLength = std::conditional_t<(N <= 255), std::uint8_t, std::size_t>;

    // Host texts need not be terminated within reach, so the scan stops at
    // the limit: N characters to keep, one more to tell a longer text apart.
    static constexpr std::string_view BoundedView(const char* text, std::size_t limit) noexcept
    {
        if (text == nullptr) {
            return {};
        }
        std::size_t length = 0;
        while (length < limit && text[length] != '\0') {
            ++length;
        }
        return {text, length};
    }

    // Copies forwards, which stays correct when the text is a later part of
    // this object's own characters.
    constexpr void Assign(std::string_view text) noexcept
    {
        const std::size_t count = text.size() < N ? text.size() : N;
        for (std::size_t i = 0; i < count; ++i) {
            Chars_[i] = text[i];
        }
        Chars_[count] = '\0';
        Length_ = static_cast<TLength>(count);
        // A constant needs every character set.
        if (std::is_constant_evaluated()) {
            for (std::size_t i = count + 1; i <= N; ++i) {
                Chars_[i] = '\0';
            }
        }
    }

    char Chars_[N + 1];
    TLength Length_ = 0;
};

using TShortString = TBoundedText<255>;
using TMeasureText = TBoundedText<7>;

#pragma once
// Draws typed values from a fuzzer's bytes. Like libFuzzer's
// FuzzedDataProvider, but small and free of clang's headers, so that the same
// targets build with gcc for the replay tests. Once the bytes run out every
// draw gives zeros.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>

namespace fuzz {

class TInput {
public:
    TInput(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

    std::size_t Remaining() const { return size_ - pos_; }
    bool Empty() const { return pos_ >= size_; }

    std::uint8_t Byte() { return pos_ < size_ ? data_[pos_++] : 0; }
    bool Bool() { return (Byte() & 1) != 0; }

    template <class T>
    T Integral()
    {
        static_assert(std::is_integral_v<T>);
        std::make_unsigned_t<T> v = 0;
        for (std::size_t i = 0; i < sizeof(T); ++i)
            v = static_cast<std::make_unsigned_t<T>>((v << 8) | Byte());
        return static_cast<T>(v);
    }

    // A value in [low, high], from as few bytes as the range needs.
    int InRange(int low, int high)
    {
        const auto span = static_cast<std::uint64_t>(static_cast<std::int64_t>(high) - low) + 1;
        std::uint64_t v = 0;
        for (std::uint64_t reach = 1; reach < span; reach <<= 8)
            v = (v << 8) | Byte();
        return static_cast<int>(low + static_cast<std::int64_t>(v % span));
    }

    double Double()
    {
        const auto bits = Integral<std::uint64_t>();
        double d;
        std::memcpy(&d, &bits, sizeof d);
        return d;
    }

    // Up to max bytes, cut where a backslash is followed by anything but a
    // backslash (the convention of FuzzedDataProvider's random-length strings).
    std::string Text(std::size_t max)
    {
        std::string out;
        while (out.size() < max && pos_ < size_) {
            char c = static_cast<char>(data_[pos_++]);
            if (c == '\\' && pos_ < size_) {
                c = static_cast<char>(data_[pos_++]);
                if (c != '\\')
                    break;
            }
            out += c;
        }
        return out;
    }

    std::string Rest()
    {
        std::string out(reinterpret_cast<const char*>(data_ + pos_), size_ - pos_);
        pos_ = size_;
        return out;
    }

    template <class T, std::size_t N>
    const T& Pick(const T (&items)[N])
    {
        return items[InRange(0, static_cast<int>(N) - 1)];
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    std::size_t pos_ = 0;
};

// A failed check: reported and fatal, so that the fuzzer keeps the input.
[[noreturn]] void Fail(const char* target, const std::string& what);

} // namespace fuzz

#define FUZZ_CHECK(target, condition, what)                                                                            \
    do {                                                                                                               \
        if (!(condition))                                                                                              \
            ::fuzz::Fail(target, std::string(#condition) + ": " + (what));                                             \
    } while (false)

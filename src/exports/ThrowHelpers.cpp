// The DLL's own definitions of the helpers through which the standard
// library's headers throw (std::__throw_length_error and its kin). The
// runtime is linked into the DLL, and its helpers throw the logic_error
// family, whose message is a reference-counted string: through that string
// they bring both of the runtime's whole string instantiations along (about
// 80 KB of a 400 KB DLL, since the linker cannot leave out parts of an
// object here). Defined here, the names are resolved before the runtime's
// archive is searched, so its member is never linked.
//
// What changes is only the type of what the helpers throw: the same message
// under a std::exception of the DLL's own for the logic_error family; the
// bad_alloc family keeps its types, and a length error becomes a bad_alloc. Nothing in the library catches those
// types by name (its handlers take std::exception or everything), and
// tests/module fails the build's tests when the DLL holds the family again.
#include <cstdarg>
#include <cstddef>
#include <exception>
#include <new>
#include <typeinfo>

namespace {

class TStandardLibraryError final : public std::exception {
public:
    explicit TStandardLibraryError(const char* message) noexcept { Append(message); }

    // The helpers' formats use only %s and %zu.
    TStandardLibraryError(const char* format, va_list arguments) noexcept
    {
        for (const char* c = format; *c != '\0'; ++c) {
            if (c[0] == '%' && c[1] == 's') {
                Append(va_arg(arguments, const char*));
                ++c;
            } else if (c[0] == '%' && c[1] == 'z' && c[2] == 'u') {
                // Not snprintf: MinGW's would bring its own printf along.
                char number[24];
                char* first = number + sizeof number;
                *--first = '\0';
                std::size_t value = va_arg(arguments, std::size_t);
                do {
                    *--first = static_cast<char>('0' + value % 10);
                    value /= 10;
                } while (value != 0);
                Append(first);
                c += 2;
            } else {
                const char one[2] = {*c, '\0'};
                Append(one);
            }
        }
    }

    const char* what() const noexcept override { return Message_; }

private:
    void Append(const char* text) noexcept
    {
        for (; text != nullptr && *text != '\0' && Length_ + 1 < sizeof Message_; ++text) {
            Message_[Length_++] = *text;
        }
        Message_[Length_] = '\0';
    }

    char Message_[200] = {};
    std::size_t Length_ = 0;
};

} // namespace

namespace std {

void __throw_bad_exception() { throw bad_exception(); }
void __throw_bad_alloc() { throw bad_alloc(); }
void __throw_bad_array_new_length() { throw bad_array_new_length(); }
void __throw_bad_cast() { throw bad_cast(); }
void __throw_bad_typeid() { throw bad_typeid(); }
void __throw_logic_error(const char* message) { throw TStandardLibraryError(message); }
void __throw_domain_error(const char* message) { throw TStandardLibraryError(message); }
void __throw_invalid_argument(const char* message) { throw TStandardLibraryError(message); }
// A length beyond what may be allocated is memory that cannot be had: the
// error box says "Out of memory" for it on every build.
void __throw_length_error(const char*) { throw bad_alloc(); }
void __throw_out_of_range(const char* message) { throw TStandardLibraryError(message); }
void __throw_runtime_error(const char* message) { throw TStandardLibraryError(message); }
void __throw_range_error(const char* message) { throw TStandardLibraryError(message); }
void __throw_overflow_error(const char* message) { throw TStandardLibraryError(message); }
void __throw_underflow_error(const char* message) { throw TStandardLibraryError(message); }

void __throw_out_of_range_fmt(const char* format, ...)
{
    va_list arguments;
    va_start(arguments, format);
    TStandardLibraryError error(format, arguments);
    va_end(arguments);
    throw error;
}

} // namespace std

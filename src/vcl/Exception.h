#pragma once
// Errors raised by the component layer and by the forms. The application object
// catches them at the edge of every user action and shows their message.
#include <exception>
#include <string>
#include <utility>

namespace vcl {

class Exception : public std::exception {
public:
    explicit Exception(std::string message) : Message(std::move(message)) {}
    const char* what() const noexcept override { return Message.c_str(); }
    std::string Message;
};

// Raised when an operation is not allowed in the control's current state.
class EInvalidOperation : public Exception {
public:
    using Exception::Exception;
};

} // namespace vcl

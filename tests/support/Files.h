#pragma once
// Whole files read and written as bytes.
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

namespace zemtar_test {

inline void WriteBytes(const std::string& fileName, const std::string& bytes)
{
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out << bytes;
    if (!out)
        throw std::runtime_error("cannot write " + fileName);
}

// Empty when the file cannot be read.
inline std::string ReadBytes(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace zemtar_test

/*
 * Moves whole files between disk and memory in binary mode, so line ends and zero bytes pass
 * unchanged; a failed write throws, a failed read does not.
 */
#pragma once
// Whole files read and written as bytes.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zemtar_test {

inline void WriteBytes(const std::filesystem::path& fileName, std::span<const std::uint8_t> bytes)
{
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes what is still buffered, so a late failure shows in the state tested next;
    // the destructor would swallow it.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + fileName.string());
}

inline void WriteBytes(const std::filesystem::path& fileName, std::string_view bytes)
{
    WriteBytes(fileName, std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// Empty when the file cannot be read.
inline std::string ReadBytes(const std::filesystem::path& fileName)
{
    // A missing file and an empty one look alike to the caller.
    std::ifstream in(fileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace zemtar_test

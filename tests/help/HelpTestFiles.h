/*
 * Lets tests put any byte container on disk and read a file back whole, in binary mode so that no
 * line ending is translated; a failed write throws.
 */
#pragma once
// The kit's fresh directory, and whole-file reads and writes of any bytes.
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/TempDir.h"

namespace help_test {

using zemtar_test::TTempDir;

template <typename Bytes>
void WriteBytes(const std::string& fileName, const Bytes& bytes)
{
    std::ofstream out(fileName, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Closing flushes the buffer, so an error on the last bytes shows in the stream's state before
    // it is tested.
    out.close();
    if (!out)
        throw std::runtime_error("cannot write " + fileName);
}

inline std::string ReadText(const std::string& fileName)
{
    std::ifstream in(fileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace help_test

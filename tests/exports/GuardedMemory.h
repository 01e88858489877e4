#pragma once
// Memory next to a page that faults on any access, to catch a read or a write
// past the end of what the host passed.
#include <cstddef>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace exports_test {

#if defined(_WIN32)
// A readable and writable page followed by one that faults on any access.
class PageEnd {
public:
    PageEnd()
    {
        SYSTEM_INFO info;
        GetSystemInfo(&info);
        size_ = info.dwPageSize;
        pages_ = static_cast<char*>(VirtualAlloc(nullptr, 2 * size_, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE));
        DWORD old = 0;
        if (pages_ && !VirtualProtect(pages_ + size_, size_, PAGE_NOACCESS, &old)) {
            VirtualFree(pages_, 0, MEM_RELEASE);
            pages_ = nullptr;
        }
    }
    ~PageEnd()
    {
        if (pages_)
            VirtualFree(pages_, 0, MEM_RELEASE);
    }
    PageEnd(const PageEnd&) = delete;
    PageEnd& operator=(const PageEnd&) = delete;
    bool Ok() const { return pages_ != nullptr; }
    // The last count bytes of the accessible page.
    char* Last(std::size_t count) const { return pages_ + size_ - count; }
    // The page that faults; null when there is none.
    const char* Inaccessible() const { return pages_ ? pages_ + size_ : nullptr; }

private:
    std::size_t size_ = 0;
    char* pages_ = nullptr;
};
#else
// A readable and writable page followed by one that faults on any access.
class PageEnd {
public:
    PageEnd() : size_(static_cast<std::size_t>(sysconf(_SC_PAGESIZE)))
    {
        void* pages = mmap(nullptr, 2 * size_, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        pages_ = pages == MAP_FAILED ? nullptr : static_cast<char*>(pages);
        if (pages_ && mprotect(pages_ + size_, size_, PROT_NONE) != 0) {
            munmap(pages_, 2 * size_);
            pages_ = nullptr;
        }
    }
    ~PageEnd()
    {
        if (pages_)
            munmap(pages_, 2 * size_);
    }
    PageEnd(const PageEnd&) = delete;
    PageEnd& operator=(const PageEnd&) = delete;
    bool Ok() const { return pages_ != nullptr; }
    // The last count bytes of the accessible page.
    char* Last(std::size_t count) const { return pages_ + size_ - count; }
    // The page that faults; null when there is none.
    const char* Inaccessible() const { return pages_ ? pages_ + size_ : nullptr; }

private:
    std::size_t size_;
    char* pages_ = nullptr;
};
#endif

} // namespace exports_test

#pragma once
// A back-end's native calls made on the layer's behalf. The signals and
// notifications they cause (activation, moves, a list's selection) are the
// layer's own doing, not the user's: a back-end asks Syncing() before it
// hands one on as input. TAlso is what the back-end sets up around those
// calls besides; each back-end counts its own.
namespace vcl {

struct TNoSetUp {};

template <class TAlso = TNoSetUp>
class TSyncScope {
public:
    TSyncScope() = default;
    TSyncScope(const TSyncScope&) = delete;
    TSyncScope& operator=(const TSyncScope&) = delete;
    static bool Syncing() { return depth > 0; }

private:
    struct TCount {
        TCount() { ++depth; }
        ~TCount() { --depth; }
    };
    // Declared first: the count is up before TAlso sets up, and down after it ends.
    TCount count_;
    TAlso also_;
    static inline int depth = 0;
};

} // namespace vcl

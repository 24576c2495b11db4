#pragma once

#include <utility>

namespace vesko {

// The lock a map screen's marker passes hold. It is taken on the main thread only and is re-entrant, so it
// counts holds instead of blocking; a pass keeps its Hold in its own frame, which gives the hold back when
// the pass ends, returns early or is stopped.
class MarkerLock {
public:
    class Hold {
    public:
        Hold() = default;
        explicit Hold(MarkerLock& a_lock) : m_lock(&a_lock) { ++a_lock.m_nDepth; }
        ~Hold() { Release(); }
        Hold(Hold&& a_other) noexcept : m_lock(std::exchange(a_other.m_lock, nullptr)) {}
        Hold& operator=(Hold&& a_other) noexcept {
            if (this != &a_other) {
                Release();
                m_lock = std::exchange(a_other.m_lock, nullptr);
            }
            return *this;
        }
        Hold(const Hold&) = delete;
        Hold& operator=(const Hold&) = delete;

        void Release() {
            if (m_lock) --std::exchange(m_lock, nullptr)->m_nDepth;
        }

    private:
        MarkerLock* m_lock = nullptr;
    };

    Hold Take() { return Hold(*this); }
    bool Held() const { return m_nDepth > 0; }
    int Depth() const { return m_nDepth; }

private:
    int m_nDepth = 0;
};

}  // namespace vesko

#pragma once

#include <memory>

namespace cadxmlcfg {

/// The state of a definition object, kept inside the library behind an owning pointer that
/// copies what it points to. Its members are instantiated only by the library, where T is
/// complete: each definition class declares its own constructors, assignment and destructor.
template <class T>
class Held {
  public:
    Held() : m_p(new T()) {}
    Held(const Held& other) : m_p(new T(*other.m_p)) {}
    Held& operator=(const Held& other) {
        *m_p = *other.m_p;
        return *this;
    }
    ~Held() = default;

    T* operator->() const { return m_p.get(); }
    T& operator*() const { return *m_p; }

  private:
    std::unique_ptr<T> m_p;
};

}  // namespace cadxmlcfg

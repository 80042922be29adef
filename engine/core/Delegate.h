#pragma once

#include <functional>
#include <memory>
#include <utility>

namespace engine {

template <class Signature>
class Delegate;

namespace detail {
// The class that declares a method: a receiver is kept as a pointer to it, so that the same
// object reached through different bases still makes equal delegates.
template <class Method>
struct MethodOwner;
template <class C, class R, class... A>
struct MethodOwner<R (C::*)(A...)> {
  using Type = C;
};
template <class C, class R, class... A>
struct MethodOwner<R (C::*)(A...) const> {
  using Type = const C;
};
template <class C, class R, class... A>
struct MethodOwner<R (C::*)(A...) noexcept> {
  using Type = C;
};
template <class C, class R, class... A>
struct MethodOwner<R (C::*)(A...) const noexcept> {
  using Type = const C;
};
}  // namespace detail

// A callable with identity: two delegates bound to the same method of the same receiver compare
// equal, so a freshly made delegate unsubscribes the one subscribed earlier. Delegates made from
// arbitrary callables compare equal only to copies of themselves.
template <class R, class... Args>
class Delegate<R(Args...)> {
 public:
  Delegate() = default;

  template <auto Method, class C>
  static Delegate Bind(C* receiver) {
    using Owner = typename detail::MethodOwner<decltype(Method)>::Type;
    Owner* owner = receiver;
    Delegate d;
    d.m_receiver = const_cast<void*>(static_cast<const void*>(owner));
    d.m_tag = &Tag<Method>::id;
    d.m_stub = [](void* r, Args... args) -> R {
      return (static_cast<Owner*>(r)->*Method)(std::forward<Args>(args)...);
    };
    return d;
  }

  template <auto Function>
  static Delegate Bind() {
    Delegate d;
    d.m_tag = &Tag<Function>::id;
    d.m_stub = [](void*, Args... args) -> R { return Function(std::forward<Args>(args)...); };
    return d;
  }

  template <class F>
  static Delegate FromCallable(F&& callable) {
    Delegate d;
    auto holder = std::make_shared<std::function<R(Args...)>>(std::forward<F>(callable));
    d.m_receiver = holder.get();
    d.m_tag = holder.get();
    d.m_callable = std::move(holder);
    d.m_stub = [](void* r, Args... args) -> R {
      return (*static_cast<std::function<R(Args...)>*>(r))(std::forward<Args>(args)...);
    };
    return d;
  }

  R operator()(Args... args) const { return m_stub(m_receiver, std::forward<Args>(args)...); }
  explicit operator bool() const { return m_stub != nullptr; }
  bool operator==(const Delegate& other) const { return m_receiver == other.m_receiver && m_tag == other.m_tag; }
  const void* Receiver() const { return m_receiver; }

 private:
  template <auto Key>
  struct Tag {
    inline static char id = 0;
  };

  void* m_receiver = nullptr;
  const void* m_tag = nullptr;
  R (*m_stub)(void*, Args...) = nullptr;
  std::shared_ptr<std::function<R(Args...)>> m_callable;
};

}  // namespace engine

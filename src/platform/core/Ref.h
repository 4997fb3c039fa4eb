#pragma once
// Weak references to objects and components: empty once the target is destroyed.
#include <memory>
#include <string>

#include "platform/core/Errors.h"

namespace eng {

struct LifeToken {
    bool alive = true;
};

/// Base of everything a Ref can point at. The token outlives the target and tells refs it died.
class Tracked {
  public:
    Tracked() : token_(std::make_shared<LifeToken>()) {}
    Tracked(const Tracked&) = delete;
    Tracked& operator=(const Tracked&) = delete;
    virtual ~Tracked() { token_->alive = false; }
    const std::shared_ptr<LifeToken>& lifeToken() const { return token_; }

  protected:
    void markDead() { token_->alive = false; }

  private:
    std::shared_ptr<LifeToken> token_;
};

template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : ptr_(p), token_(p ? p->lifeToken() : nullptr) {}
    template <class U>
    requires std::is_convertible_v<U*, T*> Ref(const Ref<U>& other)
        : Ref(static_cast<T*>(other.get())) {}

    /// The target, or nullptr once it was destroyed. Do not keep the pointer across frames.
    T* get() const { return token_ && token_->alive ? ptr_ : nullptr; }
    /// The target; throws MissingObjectError when it is gone.
    T& operator*() const { return *checked(); }
    T* operator->() const { return checked(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(const T* p) const { return get() == p; }
    void reset() {
        ptr_ = nullptr;
        token_.reset();
    }

  private:
    T* checked() const {
        T* p = get();
        if (!p) throw MissingObjectError("the referenced object does not exist");
        return p;
    }
    T* ptr_ = nullptr;
    std::shared_ptr<LifeToken> token_;
};

}  // namespace eng

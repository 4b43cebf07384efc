#pragma once
// The instance lock of tests: copies of the program within one test share a flag instead of
// the system's lock.

#include <memory>

#include "platform/instance/instance_lock.h"

namespace tessaro::platform {

class TestInstanceLock : public InstanceLock {
  public:
    // Every lock made with the same `held` flag stands for the same lock.
    explicit TestInstanceLock(std::shared_ptr<bool> held) : held_(std::move(held)) {}
    ~TestInstanceLock() override { Release(); }
    bool TryAcquire() override {
        if (mine_) return true;
        if (*held_) return false;
        *held_ = mine_ = true;
        return true;
    }
    void Release() override {
        if (mine_) *held_ = false;
        mine_ = false;
    }

  private:
    std::shared_ptr<bool> held_;
    bool mine_ = false;
};

}  // namespace tessaro::platform

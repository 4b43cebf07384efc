#pragma once
// Small file systems of the test's own, for writes that must fail: a tiny tmpfs that fills
// up, and a folder mounted read-only. Needs a private mount namespace in which this process
// may mount (run under `unshare -rm`, see run_in_mount_namespace.sh); root alone is not
// enough, because root ignores folder permissions but also writes to the real disk.

#include <string>

namespace tessaro::testing {

class PrivateMount {
  public:
    // A tmpfs of `size_bytes` at `folder` (created). ok() is false when mounting is not
    // allowed here; why() then says so.
    PrivateMount(const std::string& folder, unsigned long size_bytes);
    ~PrivateMount();
    PrivateMount(const PrivateMount&) = delete;
    PrivateMount& operator=(const PrivateMount&) = delete;

    bool ok() const { return ok_; }
    const std::string& why() const { return why_; }
    const std::string& folder() const { return folder_; }
    // Makes the mount read-only; false when that was refused.
    bool MakeReadOnly();

  private:
    std::string folder_;
    bool ok_ = false;
    std::string why_;
};

}  // namespace tessaro::testing

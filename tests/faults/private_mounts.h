#pragma once
// Small file systems of the test's own, for writes that must fail: a tiny tmpfs that fills
// up, and a folder mounted read-only. Needs a private mount namespace in which this process
// may mount (run under `unshare -rm`, see run_in_mount_namespace.sh); root alone is not
// enough, because root ignores folder permissions but also writes to the real disk.

#include <string>
#include <vector>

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

    // Puts the file `source` (of another mount) at `place` inside this mount (an existing
    // file), as a bind mount: `place` can then be written while this mount is read-only.
    bool BindFile(const std::string& source, const std::string& place);

  private:
    std::string folder_;
    std::vector<std::string> binds_;
    bool ok_ = false;
    std::string why_;
};

}  // namespace tessaro::testing

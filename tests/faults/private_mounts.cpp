/*
 * Mounts a tmpfs of a given size at a folder, noting in ok_ or why_ whether that worked, and lets
 * a test bind single files into it or remount it read-only. Each bind mount is remembered so the
 * destructor can detach it before the tmpfs under it.
 */
#include "tests/faults/private_mounts.h"

#include <sys/mount.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace tessaro::testing {

PrivateMount::PrivateMount(const std::string& folder, unsigned long size_bytes) : folder_(folder) {
    std::error_code ec;
    // A folder that could not be created is not reported here; the mount below then fails and why_
    // carries the reason.
    std::filesystem::create_directories(folder, ec);
    const std::string options = "size=" + std::to_string(size_bytes) + ",mode=0700";
    if (::mount("tessaro-test", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) ==
        0) {
        ok_ = true;
    } else {
        why_ = std::string("cannot mount a tmpfs here (") + std::strerror(errno) +
               "); run the test under `unshare -rm`";
    }
}

PrivateMount::~PrivateMount() {
    // Binds sit inside the tmpfs, so they go first; MNT_DETACH lets go even while files are still
    // open.
    for (const std::string& place : binds_) ::umount2(place.c_str(), MNT_DETACH);
    if (ok_) ::umount2(folder_.c_str(), MNT_DETACH);
}

bool PrivateMount::BindFile(const std::string& source, const std::string& place) {
    if (::mount(source.c_str(), place.c_str(), nullptr, MS_BIND, nullptr) != 0) return false;
    binds_.push_back(place);
    return true;
}

bool PrivateMount::MakeReadOnly() {
    // A remount takes its flags anew, so nosuid and nodev are repeated to keep them.
    return ::mount(nullptr, folder_.c_str(), nullptr, MS_REMOUNT | MS_RDONLY | MS_NOSUID | MS_NODEV,
                   nullptr) == 0;
}

}  // namespace tessaro::testing

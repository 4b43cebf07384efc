#include "platform/link/socket_window_messages.h"

#include <dirent.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>

#include "platform/link/link_paths.h"
#include "platform/link/wire.h"

namespace tessaro::platform::link {
namespace {

using Clock = std::chrono::steady_clock;
constexpr int kListenBacklog = 16;
constexpr WindowHandle kLastHandle = 0xFFFF;
constexpr std::size_t kReadChunk = 64 * 1024;
// A peer that leaves more than this unread in its socket is not reading: drop it. The
// answers to requests are small; a request to another window may be a large frame.
constexpr std::size_t kMaxPendingAnswers = 64 * 1024;
constexpr std::size_t kMaxPendingRequests = 1u << 20;
// Connections accepted per turn of the loop; the listen queue holds the rest.
constexpr int kAcceptsPerTurn = kListenBacklog;
constexpr std::size_t kLargestFrame = kLengthFieldSize + kCopyDataHeadSize + kMaxCopyData;

bool FillAddress(sockaddr_un& addr, const std::string& path) {
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    if (path.size() >= sizeof addr.sun_path) return false;
    std::memcpy(addr.sun_path, path.data(), path.size());
    return true;
}

// A non-blocking connection, or -1 with errno set.
int ConnectTo(const std::string& path) {
    sockaddr_un addr{};
    if (!FillAddress(addr, path)) {
        errno = ENAMETOOLONG;
        return -1;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        const int err = errno;
        close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

std::string ReadLink(const std::string& path) {
    std::array<char, 256> buf{};
    const ssize_t n = readlink(path.c_str(), buf.data(), buf.size());
    if (n <= 0 || static_cast<std::size_t>(n) >= buf.size()) return {};
    return std::string(buf.data(), static_cast<std::size_t>(n));
}

// Writes what the socket takes now. False when the connection is broken, or when more than
// `most` bytes stay unwritten.
bool Flush(int fd, std::vector<std::uint8_t>& out, std::size_t most) {
    std::size_t done = 0;
    while (done < out.size()) {
        const ssize_t n = send(fd, out.data() + done, out.size() - done, MSG_NOSIGNAL);
        if (n > 0) {
            done += static_cast<std::size_t>(n);
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            break;
        } else {
            return false;
        }
    }
    out.erase(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(done));
    return out.size() <= most;
}

std::size_t FrameSizeAt(const std::vector<std::uint8_t>& in) {
    return kLengthFieldSize +
           (static_cast<std::size_t>(in[0]) | static_cast<std::size_t>(in[1]) << 8 |
            static_cast<std::size_t>(in[2]) << 16 | static_cast<std::size_t>(in[3]) << 24);
}

}  // namespace

SocketWindowMessages::SocketWindowMessages() : SocketWindowMessages(Options{}) {}

SocketWindowMessages::SocketWindowMessages(Options options) : options_(std::move(options)) {
    if (options_.directory.empty()) options_.directory = DefaultLinkDirectory();
    std::string why;
    dir_ok_ = PrepareLinkDirectory(options_.directory, &why);
    if (!dir_ok_) unavailable_ = "the folder \"" + options_.directory + "\" cannot be used: " + why;
    wait_fd_ = epoll_create1(EPOLL_CLOEXEC);
    event_fd_ = epoll_create1(EPOLL_CLOEXEC);
    wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    again_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    scratch_.resize(kReadChunk);
    for (int fd : {wait_fd_, wake_fd_, again_fd_}) {
        epoll_event ev{};
        ev.events = EPOLLIN;
        ev.data.fd = fd;
        epoll_ctl(event_fd_, EPOLL_CTL_ADD, fd, &ev);
    }
}

SocketWindowMessages::~SocketWindowMessages() {
    while (!local_.empty()) DestroyLocalWindow(local_.begin()->first);
    while (!incoming_.empty()) CloseIncoming(incoming_.begin()->first);
    while (!remote_.empty()) CloseRemote(remote_.begin()->first);
    close(event_fd_);
    close(wait_fd_);
    close(wake_fd_);
    close(again_fd_);
}

void SocketWindowMessages::Watch(int fd, FdRole role, std::uint64_t key) {
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.fd = fd;
    epoll_ctl(wait_fd_, EPOLL_CTL_ADD, fd, &ev);
    watched_[fd] = Watched{role, key, false, false};
}

// Only changes what is asked of the poll set when it differs: a system call saved per frame.
void SocketWindowMessages::WatchOut(int fd, bool out) {
    auto it = watched_.find(fd);
    if (it == watched_.end() || it->second.out == out) return;
    it->second.out = out;
    if (it->second.parked) return;
    epoll_event ev{};
    ev.events = EPOLLIN | (out ? EPOLLOUT : 0u);
    ev.data.fd = fd;
    epoll_ctl(wait_fd_, EPOLL_CTL_MOD, fd, &ev);
}

// A parked socket is out of the poll set altogether (even a hang-up would wake a wait).
void SocketWindowMessages::Park(int fd, bool parked) {
    auto it = watched_.find(fd);
    if (it == watched_.end() || it->second.parked == parked) return;
    it->second.parked = parked;
    if (parked) {
        epoll_ctl(wait_fd_, EPOLL_CTL_DEL, fd, nullptr);
    } else {
        epoll_event ev{};
        ev.events = EPOLLIN | (it->second.out ? EPOLLOUT : 0u);
        ev.data.fd = fd;
        epoll_ctl(wait_fd_, EPOLL_CTL_ADD, fd, &ev);
    }
}

void SocketWindowMessages::Unwatch(int fd) {
    auto it = watched_.find(fd);
    if (it == watched_.end()) return;
    if (!it->second.parked) epoll_ctl(wait_fd_, EPOLL_CTL_DEL, fd, nullptr);
    watched_.erase(it);
}

SocketWindowMessages::ReadResult SocketWindowMessages::ReadSome(int fd,
                                                                std::vector<std::uint8_t>& in,
                                                                std::size_t most) {
    const std::size_t ask = std::min(most, scratch_.size());
    for (;;) {
        const ssize_t n = recv(fd, scratch_.data(), ask, 0);
        if (n > 0) {
            in.insert(in.end(), scratch_.data(), scratch_.data() + n);
            // Less than asked for: nothing more waits now, and the poll set says when it does.
            return static_cast<std::size_t>(n) < ask ? ReadResult::kDrained : ReadResult::kData;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return ReadResult::kDrained;
        return ReadResult::kClosed;
    }
}

// ---- finding and reaching other windows ----

bool SocketWindowMessages::IsLive(WindowHandle window) {
    if (local_.count(window) != 0) return true;
    const int fd = ConnectTo(options_.directory + "/" + WindowSocketName(window));
    if (fd >= 0) {
        close(fd);
        return true;
    }
    return errno == EAGAIN;  // listening, but its queue is full
}

SocketWindowMessages::Remote* SocketWindowMessages::EnsureRemote(WindowHandle to) {
    auto it = remote_.find(to);
    if (it != remote_.end()) return &it->second;
    if (!dir_ok_) return nullptr;
    const int fd = ConnectTo(options_.directory + "/" + WindowSocketName(to));
    if (fd < 0) return nullptr;
    Remote& remote = remote_[to];
    remote.fd = fd;
    remote.id = next_id_++;
    Watch(fd, FdRole::kRemote, to);
    return &remote;
}

void SocketWindowMessages::CloseRemote(WindowHandle to) {
    auto it = remote_.find(to);
    if (it == remote_.end()) return;
    if (it->second.fd >= 0) {
        Unwatch(it->second.fd);
        close(it->second.fd);
        ResumeListeners();
    }
    remote_.erase(it);
}

WindowHandle SocketWindowMessages::FindWindow(std::string_view class_name) {
    ResumeListeners();  // the look-up tick retries what ran out of file descriptors
    const std::string link_name = ClassLinkName(class_name);
    if (!dir_ok_ || link_name.empty()) return 0;
    const auto target = ParseWindowSocketName(ReadLink(options_.directory + "/" + link_name));
    if (!target) return 0;
    const WindowHandle window = *target;
    if (auto own = local_.find(window); own != local_.end()) {
        if (own->second.class_link_name == link_name) return window;
        // Left by a program that ended while it had this number, which is ours now.
        const std::string link = options_.directory + "/" + link_name;
        if (ReadLink(link) == WindowSocketName(window)) unlink(link.c_str());
        return 0;
    }

    // Notice a peer that went away, and a late answer of a peer that had stopped answering.
    ReadRemote(window);
    auto it = remote_.find(window);
    if (it != remote_.end() && it->second.fd < 0) {
        CloseRemote(window);  // lost half-way through a frame: start afresh
        it = remote_.end();
    }
    if (it == remote_.end()) return EnsureRemote(window) != nullptr ? window : 0;
    Remote& remote = it->second;
    if (remote.lost && !remote.has_unanswered) remote.lost = false;
    return window;
}

bool SocketWindowMessages::IsLost(WindowHandle window) const {
    auto it = remote_.find(window);
    return it != remote_.end() && it->second.lost;
}

std::size_t SocketWindowMessages::HeldInputBytes() const {
    std::size_t held = 0;
    for (const auto& [id, conn] : incoming_) held += conn.in.capacity();
    return held;
}

// ---- sending ----

std::uint32_t SocketWindowMessages::NextSerial() {
    if (next_serial_ == 0) next_serial_ = 1;
    return next_serial_++;
}

std::int32_t SocketWindowMessages::SendMessage(WindowHandle to, std::uint32_t msg,
                                               std::int32_t wParam, std::int32_t lParam) {
    if (to == 0) return 0;
    if (auto it = local_.find(to); it != local_.end()) {
        return it->second.receiver->OnMessage(msg, wParam, lParam);
    }
    const std::uint32_t serial = NextSerial();
    std::vector<std::uint8_t> frame;
    AppendMessage(frame, serial, msg, wParam, lParam);
    return SendFrame(to, std::move(frame), serial);
}

std::int32_t SocketWindowMessages::SendCopyData(WindowHandle to, WindowHandle from,
                                                const CopyData& data) {
    if (to == 0 || data.bytes.size() > kMaxCopyData) return 0;
    if (auto it = local_.find(to); it != local_.end()) {
        return it->second.receiver->OnCopyData(from, data);
    }
    const std::uint32_t serial = NextSerial();
    std::vector<std::uint8_t> frame;
    AppendCopyData(frame, serial, from, data.dwData, data.bytes);
    return SendFrame(to, std::move(frame), serial);
}

std::int32_t SocketWindowMessages::SendFrame(WindowHandle to, std::vector<std::uint8_t> frame,
                                             std::uint32_t serial) {
    Remote* remote = EnsureRemote(to);
    if (remote == nullptr || remote->lost || remote->fd < 0) return 0;
    const std::uint64_t id = remote->id;
    remote->out.insert(remote->out.end(), frame.begin(), frame.end());
    if (!Flush(remote->fd, remote->out, kMaxPendingRequests)) {
        CloseRemote(to);
        return 0;
    }
    WatchOut(remote->fd, !remote->out.empty());

    waiting_.insert(serial);
    const auto deadline = Clock::now() + options_.timeout;
    for (;;) {
        if (auto reply = replies_.find(serial); reply != replies_.end()) {
            const std::int32_t result = reply->second;
            replies_.erase(reply);
            waiting_.erase(serial);
            return result;
        }
        auto it = remote_.find(to);
        if (it == remote_.end() || it->second.id != id) break;  // the peer went away
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() <= 0) {
            ++timeouts_;
            Remote& r = it->second;
            r.lost = true;
            if (r.out.empty()) {
                // Keep the connection: a late answer shows that the peer lives again.
                r.has_unanswered = true;
                r.unanswered = serial;
            } else {
                // Half a frame is on its way: this stream cannot be used any more.
                Unwatch(r.fd);
                close(r.fd);
                r.fd = -1;
                r.out.clear();
                r.in.clear();
            }
            break;
        }
        Service(static_cast<int>(left.count()));
    }
    waiting_.erase(serial);
    replies_.erase(serial);
    return 0;
}

// ---- serving our own windows ----

void SocketWindowMessages::Service(int timeout_ms) {
    // Requests left over from an earlier turn come first, and are not waited for; those
    // connections have had their share of this turn.
    const std::set<std::uint64_t> served = std::move(next_turn_);
    next_turn_.clear();
    for (std::uint64_t id : served) ServiceIncoming(id);
    if (!served.empty()) timeout_ms = 0;
    std::array<epoll_event, 32> events{};
    int n = epoll_wait(wait_fd_, events.data(), static_cast<int>(events.size()), timeout_ms);
    for (int i = 0; i < n; ++i) {
        // Handlers run in between: look every socket up afresh, it may be gone.
        auto it = watched_.find(events[static_cast<std::size_t>(i)].data.fd);
        if (it == watched_.end()) continue;
        const Watched w = it->second;
        switch (w.role) {
            case FdRole::kListener:
                Accept(static_cast<WindowHandle>(w.key));
                break;
            case FdRole::kIncoming:
                if (served.count(w.key) == 0) ServiceIncoming(w.key);
                break;
            case FdRole::kRemote:
                ReadRemote(static_cast<WindowHandle>(w.key));
                break;
        }
    }
}

void SocketWindowMessages::Accept(WindowHandle window) {
    auto local = local_.find(window);
    if (local == local_.end() || local->second.listen_fd < 0) return;
    const int listen_fd = local->second.listen_fd;
    for (int accepted = 0; accepted < kAcceptsPerTurn; ++accepted) {
        const int fd = accept4(listen_fd, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) {
            if (errno == EINTR) continue;
            if (errno == EMFILE || errno == ENFILE || errno == ENOBUFS || errno == ENOMEM) {
                PauseListeners();  // else the waiting connection wakes the loop at once, for ever
            }
            return;
        }
        ucred cred{};
        socklen_t len = sizeof cred;
        if (getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || cred.uid != getuid() ||
            incoming_.size() >= kMaxConnections) {
            close(fd);
            continue;
        }
        const std::uint64_t id = next_id_++;
        incoming_[id] = Incoming{fd, window, {}, {}, false, false, 0};
        Watch(fd, FdRole::kIncoming, id);
    }
}

void SocketWindowMessages::PauseListeners() {
    listeners_paused_ = true;
    for (const auto& [window, local] : local_) {
        if (local.listen_fd >= 0) Park(local.listen_fd, true);
    }
}

// When a file descriptor has been given back, or at the next look-up.
void SocketWindowMessages::ResumeListeners() {
    if (!listeners_paused_) return;
    listeners_paused_ = false;
    for (const auto& [window, local] : local_) {
        if (local.listen_fd >= 0) Park(local.listen_fd, false);
    }
}

void SocketWindowMessages::CloseIncoming(std::uint64_t id) {
    auto it = incoming_.find(id);
    if (it == incoming_.end()) return;
    ReleaseInput(it->second);
    Unwatch(it->second.fd);
    close(it->second.fd);
    incoming_.erase(it);
    next_turn_.erase(id);
    ResumeListeners();
}

// A large frame gets its whole size from the shared allowance as soon as its length is
// there, and is read into a buffer of exactly that size; false when it does not fit.
bool SocketWindowMessages::ReserveLargeFrame(Incoming& conn) {
    if (conn.large != 0 || conn.in.size() < kLengthFieldSize) return true;
    const std::size_t size = FrameSizeAt(conn.in);
    if (size <= kSmallFrame) return true;
    if (size > kLargestFrame || large_reserved_ + size > kLargeFrameMemory) return false;
    large_reserved_ += size;
    conn.large = size;
    conn.in.reserve(size);
    return true;
}

// Gives back what a connection's buffer holds beyond a small frame's needs.
void SocketWindowMessages::ReleaseInput(Incoming& conn) {
    large_reserved_ -= conn.large;
    conn.large = 0;
    if (conn.in.capacity() > 2 * kSmallFrame) {
        std::vector<std::uint8_t>(conn.in.begin(), conn.in.end()).swap(conn.in);
    }
}

void SocketWindowMessages::LeaveForNextTurn(std::uint64_t id) {
    next_turn_.insert(id);
    if (again_signalled_) return;
    again_signalled_ = true;
    const std::uint64_t one = 1;
    (void)!write(again_fd_, &one, sizeof one);
}

// One turn of a connection: at most one read, and at most kFramesPerTurn requests answered,
// so that a peer sending without pause cannot keep the thread from its other work.
void SocketWindowMessages::ServiceIncoming(std::uint64_t id) {
    auto it = incoming_.find(id);
    if (it == incoming_.end()) return;
    if (it->second.busy) {
        // Its request is being handled further up: leave it until that is done.
        it->second.parked = true;
        Park(it->second.fd, true);
        return;
    }
    if (!Flush(it->second.fd, it->second.out, kMaxPendingAnswers)) return CloseIncoming(id);
    WatchOut(it->second.fd, !it->second.out.empty());
    int answered = 0;
    for (bool read = false;; read = true) {
        // Answer the whole frames received so far, one at a time.
        while (answered < kFramesPerTurn) {
            it = incoming_.find(id);
            if (it == incoming_.end() || it->second.busy) return;
            Incoming& conn = it->second;
            const ParseResult parsed = ParseFrame(conn.in);
            if (parsed.status == ParseStatus::kNeedMore) break;
            if (parsed.status == ParseStatus::kBad || parsed.frame.kind == FrameKind::kReply) {
                return CloseIncoming(id);
            }
            std::vector<std::uint8_t> bytes(
                conn.in.begin(), conn.in.begin() + static_cast<std::ptrdiff_t>(parsed.consumed));
            conn.in.erase(conn.in.begin(),
                          conn.in.begin() + static_cast<std::ptrdiff_t>(parsed.consumed));
            if (conn.large != 0 || conn.in.empty()) ReleaseInput(conn);
            Dispatch(id, bytes);
            ++answered;
        }
        it = incoming_.find(id);
        if (it == incoming_.end()) return;
        Incoming& conn = it->second;
        if (answered >= kFramesPerTurn) {
            if (ParseFrame(conn.in).status != ParseStatus::kNeedMore) LeaveForNextTurn(id);
            return;  // what is still in the socket wakes the loop again by itself
        }
        if (read) return;
        if (!ReserveLargeFrame(conn)) return CloseIncoming(id);
        // A large frame is read up to its end only, into its buffer of its exact size.
        const std::size_t most = conn.large != 0 ? conn.large - conn.in.size() : kReadChunk;
        if (ReadSome(conn.fd, conn.in, most) == ReadResult::kClosed) return CloseIncoming(id);
        if (!ReserveLargeFrame(conn)) return CloseIncoming(id);
    }
}

void SocketWindowMessages::Dispatch(std::uint64_t id, const std::vector<std::uint8_t>& bytes) {
    const ParseResult parsed = ParseFrame(bytes);
    const Frame& frame = parsed.frame;
    Incoming& conn = incoming_.at(id);
    const WindowHandle window = conn.window;
    conn.busy = true;

    std::int32_t result = 0;
    if (auto local = local_.find(window); local != local_.end()) {
        WindowReceiver* receiver = local->second.receiver;
        try {
            if (frame.kind == FrameKind::kMessage) {
                result = receiver->OnMessage(frame.msg, frame.wParam, frame.lParam);
            } else {
                result = receiver->OnCopyData(frame.from, CopyData{frame.dwData, frame.data});
            }
        } catch (...) {
            result = 0;  // the sender still gets its answer
        }
    }

    auto it = incoming_.find(id);
    if (it == incoming_.end()) return;
    Incoming& after = it->second;
    after.busy = false;
    if (after.parked) {
        after.parked = false;
        Park(after.fd, false);
    }
    AppendReply(after.out, frame.serial, result);
    if (!Flush(after.fd, after.out, kMaxPendingAnswers)) return CloseIncoming(id);
    WatchOut(after.fd, !after.out.empty());
}

void SocketWindowMessages::ReadRemote(WindowHandle to) {
    auto it = remote_.find(to);
    if (it == remote_.end() || it->second.fd < 0) return;
    Remote& remote = it->second;
    if (!Flush(remote.fd, remote.out, kMaxPendingRequests)) return CloseRemote(to);
    WatchOut(remote.fd, !remote.out.empty());
    // One read per turn: what is left in the socket wakes the loop again.
    if (ReadSome(remote.fd, remote.in, kReadChunk) == ReadResult::kClosed) return CloseRemote(to);
    for (;;) {
        const ParseResult parsed = ParseFrame(remote.in);
        if (parsed.status == ParseStatus::kNeedMore) break;
        // Only answers travel back on a connection we opened.
        if (parsed.status == ParseStatus::kBad || parsed.frame.kind != FrameKind::kReply) {
            return CloseRemote(to);
        }
        const std::uint32_t serial = parsed.frame.serial;
        if (waiting_.count(serial) != 0) replies_[serial] = parsed.frame.result;
        if (remote.has_unanswered && remote.unanswered == serial) remote.has_unanswered = false;
        remote.in.erase(remote.in.begin(),
                        remote.in.begin() + static_cast<std::ptrdiff_t>(parsed.consumed));
    }
}

// ---- our own windows ----

int SocketWindowMessages::ListenAt(WindowHandle candidate) {
    const std::string path = options_.directory + "/" + WindowSocketName(candidate);
    sockaddr_un addr{};
    if (!FillAddress(addr, path)) return -1;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        if (fd < 0) return -1;
        if (bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) {
            if (chmod(path.c_str(), 0600) != 0 || listen(fd, kListenBacklog) != 0) {
                close(fd);
                unlink(path.c_str());
                return -1;
            }
            return fd;
        }
        const int err = errno;
        close(fd);
        if (err != EADDRINUSE || IsLive(candidate)) return -1;
        // Left behind by a program that ended without cleaning up, like its class links.
        unlink(path.c_str());
        RemoveClassLinksTo(candidate);
    }
    return -1;
}

// The classes of a window that is gone must not pass to the next owner of its number.
void SocketWindowMessages::RemoveClassLinksTo(WindowHandle window) {
    DIR* dir = opendir(options_.directory.c_str());
    if (dir == nullptr) return;
    const std::string target = WindowSocketName(window);
    while (const dirent* entry = readdir(dir)) {
        const std::string_view name = entry->d_name;
        if (!name.starts_with("class-")) continue;
        const std::string link = options_.directory + "/" + std::string(name);
        if (ReadLink(link) == target) unlink(link.c_str());
    }
    closedir(dir);
}

void SocketWindowMessages::ClaimClass(const std::string& link_name, WindowHandle window,
                                      LocalWindow& local) {
    const std::string link = options_.directory + "/" + link_name;
    const std::string target = WindowSocketName(window);
    if (symlink(target.c_str(), link.c_str()) != 0) {
        if (errno != EEXIST) return;
        const auto owner = ParseWindowSocketName(ReadLink(link));
        if (owner && IsLive(*owner)) return;  // the first window of the class keeps it
        const std::string temp = link + ".new-" + std::to_string(getpid()) + "-" + target;
        unlink(temp.c_str());
        if (symlink(target.c_str(), temp.c_str()) != 0) return;
        if (rename(temp.c_str(), link.c_str()) != 0) {
            unlink(temp.c_str());
            return;
        }
    }
    local.class_link = link;
}

WindowHandle SocketWindowMessages::CreateLocalWindow(std::string_view class_name,
                                                     WindowReceiver* receiver) {
    LocalWindow local;
    local.receiver = receiver;
    WindowHandle window = 0;
    for (WindowHandle candidate = next_candidate_; candidate <= kLastHandle; ++candidate) {
        if (local_.count(candidate) != 0) continue;
        if (!dir_ok_) {
            if (remote_.count(candidate) != 0) continue;
            window = candidate;
            break;
        }
        const int fd = ListenAt(candidate);
        if (fd >= 0) {
            window = candidate;
            local.listen_fd = fd;
            local.socket_path = options_.directory + "/" + WindowSocketName(candidate);
            break;
        }
    }
    if (window == 0) return 0;
    next_candidate_ = window + 1;
    CloseRemote(window);  // a connection to an earlier owner of this number
    if (local.listen_fd >= 0) {
        Watch(local.listen_fd, FdRole::kListener, window);
        local.class_link_name = ClassLinkName(class_name);
        if (!local.class_link_name.empty()) ClaimClass(local.class_link_name, window, local);
    }
    local_[window] = std::move(local);
    return window;
}

void SocketWindowMessages::DestroyLocalWindow(WindowHandle window) {
    auto it = local_.find(window);
    if (it == local_.end()) return;
    LocalWindow& local = it->second;
    if (local.listen_fd >= 0) {
        Unwatch(local.listen_fd);
        close(local.listen_fd);
        unlink(local.socket_path.c_str());
    }
    if (!local.class_link.empty() && ReadLink(local.class_link) == WindowSocketName(window)) {
        unlink(local.class_link.c_str());
    }
    local_.erase(it);
    std::vector<std::uint64_t> ids;
    for (const auto& [id, conn] : incoming_) {
        if (conn.window == window) ids.push_back(id);
    }
    for (std::uint64_t id : ids) CloseIncoming(id);
}

void SocketWindowMessages::PostMessage(WindowHandle own_window, std::uint32_t msg,
                                       std::int32_t wParam, std::int32_t lParam) {
    {
        std::lock_guard lock(posted_mutex_);
        posted_.push_back({own_window, msg, wParam, lParam});
    }
    const std::uint64_t one = 1;
    (void)!write(wake_fd_, &one, sizeof one);
    // After the write: a loop that sees the flag finds the count to take.
    wake_pending_.store(true);
}

void SocketWindowMessages::ProcessPending() {
    if (again_signalled_) {
        std::uint64_t count = 0;
        (void)!read(again_fd_, &count, sizeof count);
        again_signalled_ = false;
    }
    Service(0);
    if (wake_pending_.exchange(false)) {
        std::uint64_t count = 0;
        (void)!read(wake_fd_, &count, sizeof count);
    }
    std::deque<Posted> batch;
    {
        std::lock_guard lock(posted_mutex_);
        batch.swap(posted_);
    }
    for (const Posted& p : batch) {
        auto it = local_.find(p.window);
        if (it != local_.end()) it->second.receiver->OnPosted(p.msg, p.wParam, p.lParam);
    }
}

}  // namespace tessaro::platform::link

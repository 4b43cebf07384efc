#pragma once
// Window messages over local stream sockets (Linux): each of our windows listens on its
// own socket in a per-user folder, a window class is a symbolic link to the socket of the
// first window of that class, a handle is the number in the socket's name. The wire
// format is in docs/lj-link.md.
//
// Everything except PostMessage runs on one thread (the user-interface thread). The
// owner's event loop watches EventFd() and calls ProcessPending() when it is readable.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/window_messages.h"

namespace tessaro::platform::link {

class SocketWindowMessages : public WindowMessages {
  public:
    // A send to a window that does not answer gives up after this long.
    static constexpr std::chrono::milliseconds kDefaultTimeout{300};

    // Limits that keep peers from taking the thread or the memory of the program:
    // connections accepted at a time (all windows together; more are closed at once),
    // requests answered per connection per turn of the event loop, the size up to which a
    // frame is read into its connection's own buffer, and the memory that larger unfinished
    // frames may hold together (a frame that does not fit closes its connection).
    static constexpr std::size_t kMaxConnections = 64;
    static constexpr int kFramesPerTurn = 64;
    static constexpr std::size_t kSmallFrame = 64 * 1024;
    static constexpr std::size_t kLargeFrameMemory = 16u << 20;
    // What one connection's buffer may hold with small frames only: a partial frame and
    // one read, rounded up to the buffer's growth.
    static constexpr std::size_t kConnectionBuffer = 4 * kSmallFrame;

    struct Options {
        std::string directory;  // empty: DefaultLinkDirectory()
        std::chrono::milliseconds timeout = kDefaultTimeout;
    };

    SocketWindowMessages();
    explicit SocketWindowMessages(Options options);
    ~SocketWindowMessages() override;
    SocketWindowMessages(const SocketWindowMessages&) = delete;
    SocketWindowMessages& operator=(const SocketWindowMessages&) = delete;

    WindowHandle FindWindow(std::string_view class_name) override;
    std::int32_t SendMessage(WindowHandle to, std::uint32_t msg, std::int32_t wParam,
                             std::int32_t lParam) override;
    std::int32_t SendCopyData(WindowHandle to, WindowHandle from, const CopyData& data) override;
    WindowHandle CreateLocalWindow(std::string_view class_name, WindowReceiver* receiver) override;
    void DestroyLocalWindow(WindowHandle window) override;
    void PostMessage(WindowHandle own_window, std::uint32_t msg, std::int32_t wParam,
                     std::int32_t lParam) override;

    // Readable while something waits: a connection, a frame, a posted message, requests
    // left over from the last turn.
    int EventFd() const { return event_fd_; }
    // One turn: accepts connections, answers the frames that arrived (each connection its
    // share, kFramesPerTurn), then delivers the posted messages queued so far. Never blocks.
    void ProcessPending();

    // True while sends to `window` are dropped at once: it did not answer in time, and
    // no later look-up (FindWindow) has found it answering again.
    bool IsLost(WindowHandle window) const override;
    // How many sends have given up waiting since this object was made.
    int TimeoutCount() const { return timeouts_; }
    // Bytes held for requests received but not yet handled, over all connections.
    std::size_t HeldInputBytes() const;
    // Connections accepted by our windows and still open.
    std::size_t ConnectionCount() const { return incoming_.size(); }
    std::chrono::milliseconds timeout() const { return options_.timeout; }
    // False when the per-user folder could not be used: nothing is reachable then.
    bool usable() const { return dir_ok_; }
    // Says which folder could not be used, and why; empty while usable().
    std::string UnavailableReason() const override { return unavailable_; }
    const std::string& directory() const { return options_.directory; }

  private:
    struct LocalWindow {
        WindowReceiver* receiver = nullptr;
        int listen_fd = -1;
        std::string socket_path;
        std::string class_link_name;  // "class-<name>" of its class
        std::string class_link;       // the class link we made, removed with the window
    };
    struct Incoming {  // a connection accepted by one of our windows
        int fd = -1;
        WindowHandle window = 0;
        std::vector<std::uint8_t> in, out;
        bool busy = false;      // its request is being handled
        bool parked = false;    // out of the poll set until that is done
        std::size_t large = 0;  // the size of the large frame being received, reserved
    };
    struct Remote {  // our connection to another process's window
        int fd = -1;
        std::uint64_t id = 0;
        bool lost = false;
        bool has_unanswered = false;
        std::uint32_t unanswered = 0;  // the request that timed out
        std::vector<std::uint8_t> in, out;
    };
    struct Posted {
        WindowHandle window;
        std::uint32_t msg;
        std::int32_t wParam, lParam;
    };

    std::int32_t SendFrame(WindowHandle to, std::vector<std::uint8_t> frame, std::uint32_t serial);
    std::uint32_t NextSerial();
    Remote* EnsureRemote(WindowHandle to);
    void CloseRemote(WindowHandle to);
    // Waits up to timeout_ms for sockets that are ready, and serves those.
    void Service(int timeout_ms);
    void Accept(WindowHandle window);
    void PauseListeners();
    void ResumeListeners();
    void ServiceIncoming(std::uint64_t id);
    bool ReserveLargeFrame(Incoming& conn);
    void ReleaseInput(Incoming& conn);
    void LeaveForNextTurn(std::uint64_t id);
    void Dispatch(std::uint64_t id, const std::vector<std::uint8_t>& bytes);
    void CloseIncoming(std::uint64_t id);
    void ReadRemote(WindowHandle to);
    bool IsLive(WindowHandle window);
    int ListenAt(WindowHandle candidate);
    void RemoveClassLinksTo(WindowHandle window);
    void ClaimClass(const std::string& link_name, WindowHandle window, LocalWindow& local);
    enum class FdRole { kListener, kIncoming, kRemote };
    struct Watched {
        FdRole role;
        std::uint64_t key;  // window handle or connection id
        bool out = false;   // also waiting until it can write
        bool parked = false;
    };
    void Watch(int fd, FdRole role, std::uint64_t key);
    void WatchOut(int fd, bool out);
    void Park(int fd, bool parked);
    void Unwatch(int fd);
    enum class ReadResult { kData, kDrained, kClosed };
    ReadResult ReadSome(int fd, std::vector<std::uint8_t>& in, std::size_t most);

    Options options_;
    bool dir_ok_ = false;
    std::string unavailable_;
    int wait_fd_ = -1;   // epoll over every socket
    int wake_fd_ = -1;   // eventfd: posted messages waiting
    int again_fd_ = -1;  // eventfd: requests received wait for the next turn
    int event_fd_ = -1;  // epoll over wait_fd_, wake_fd_ and again_fd_, for the owner's loop

    std::unordered_map<int, Watched> watched_;
    std::vector<std::uint8_t> scratch_;  // one read's bytes, before they go to a connection
    std::map<WindowHandle, LocalWindow> local_;
    std::map<std::uint64_t, Incoming> incoming_;
    std::map<WindowHandle, Remote> remote_;
    std::set<std::uint64_t> next_turn_;  // connections with whole requests in their buffers
    bool again_signalled_ = false;
    bool listeners_paused_ = false;   // no file descriptor was left to accept with
    std::size_t large_reserved_ = 0;  // memory reserved for large frames being received
    std::uint64_t next_id_ = 1;
    WindowHandle next_candidate_ = 1;
    std::uint32_t next_serial_ = 1;
    std::set<std::uint32_t> waiting_;                // serials of sends in progress
    std::map<std::uint32_t, std::int32_t> replies_;  // answers that arrived for them
    int timeouts_ = 0;

    std::atomic<bool> wake_pending_{false};  // the eventfd may hold a count to take
    std::mutex posted_mutex_;
    std::deque<Posted> posted_;
};

}  // namespace tessaro::platform::link

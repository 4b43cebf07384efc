/*
 * Runs a private olad for tests on a loopback port of its own, and inspects it. The constructor
 * writes a configuration folder in which only the Dummy plugin is enabled, with its output port
 * patched to the chosen universe, and then picks a free port. Start launches olad and waits until
 * an OlaProbe gets its plugin list, retrying on a new port only on the first start. Pause and
 * Resume halt and continue the process by signal, Stop ends it, and the destructor calls Stop. The
 * socket checks match olad's open descriptors against /proc/<pid>/net to tell whether olad talks
 * only over loopback.
 */
#include "tests/ola/olad.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <stdexcept>

#include "tests/ola/ola_probe.h"

namespace tessaro::testing {
namespace {

namespace fs = std::filesystem;

// Returns the first path the caller may execute, or an empty string when none is, which callers
// take as not installed.
std::string Found(const std::vector<std::string>& candidates) {
    for (const std::string& path : candidates) {
        if (::access(path.c_str(), X_OK) == 0) return path;
    }
    return {};
}

// Throws when the stream has failed once the text is written, for example when the folder cannot
// be written to.
void WriteFile(const fs::path& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

// The socket inodes among a process's open files.
std::set<std::string> SocketInodes(pid_t pid) {
    // Each /proc/<pid>/fd link to a socket reads "socket:[N]". Dropping the 8-character prefix and
    // the closing bracket keeps N, so "socket:[4711]" (13 characters) gives substr(8, 4) = "4711".
    // Entries that cannot be read are passed over through ec, not thrown.
    std::set<std::string> inodes;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator("/proc/" + std::to_string(pid) + "/fd", ec)) {
        const std::string target = fs::read_symlink(entry.path(), ec).string();
        if (target.starts_with("socket:[")) inodes.insert(target.substr(8, target.size() - 9));
    }
    return inodes;
}

// /proc/net's hexadecimal addresses: 0100007F:2352 (IPv4), or 32 digits (IPv6).
bool IsLoopbackOrAny(const std::string& address) {
    // Only the host part before ':' counts. IPv4 hosts are 8 hex digits with the first octet last,
    // so any 127.x.y.z ends in 7F.
    const std::string host = address.substr(0, address.find(':'));
    if (host.size() == 8) {
        return host == "00000000" || host.substr(6, 2) == "7F";  // 0.0.0.0 (unconnected) or 127/8
    }
    return host == std::string(32, '0') ||                       // ::
           host == "00000000000000000000000001000000" ||         // ::1
           (host.substr(0, 24) == "0000000000000000FFFF0000" &&  // ::ffff:127/8
            host.substr(30, 2) == "7F");
}

}  // namespace

std::uint16_t FreeLoopbackPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (fd < 0 || ::bind(fd, reinterpret_cast<sockaddr*>(&address), size) != 0 ||
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        if (fd >= 0) ::close(fd);
        throw std::runtime_error("no free loopback port");
    }
    ::close(fd);
    return ntohs(address.sin_port);
}

// Each of these files is written with enabled = false, so that of olad's plugins only Dummy is
// switched on.
const std::vector<std::string>& Olad::DisabledPlugins() {
    static const std::vector<std::string> plugins{
        "ola-artnet.conf",     "ola-e131.conf",
        "ola-espnet.conf",     "ola-ftdidmx.conf",
        "ola-gpio.conf",       "ola-karate.conf",
        "ola-kinet.conf",      "ola-milinst.conf",
        "ola-opendmx.conf",    "ola-openpixelcontrol.conf",
        "ola-osc.conf",        "ola-pathport.conf",
        "ola-renard.conf",     "ola-sandnet.conf",
        "ola-shownet.conf",    "ola-spi.conf",
        "ola-stageprofi.conf", "ola-uartdmx.conf",
        "ola-usbdmx.conf",     "ola-usbserial.conf",
        "ola-dmx4linux.conf"};
    return plugins;
}

// The folder is filled before port_ is picked. The port file's value is the universe, so universe
// 5 writes "1-1-O-0 = 5".
Olad::Olad(std::uint32_t universe) : universe_(universe) {
    config_ = temp_.path() + "/olad-config";
    fs::create_directories(config_);
    for (const std::string& plugin : DisabledPlugins()) {
        WriteFile(fs::path(config_) / plugin, "enabled = false\n");
    }
    WriteFile(fs::path(config_) / "ola-dummy.conf", "enabled = true\n");
    // Dummy device 1 of plugin 1, output port 0.
    WriteFile(fs::path(config_) / "ola-port.conf", "1-1-O-0 = " + std::to_string(universe) + "\n");

    // As root, Launch runs olad as nobody. The temporary folder is opened for passing through
    // (0711), and the configuration folder and every file in it are handed to nobody; any failure
    // throws.
    if (::geteuid() == 0) {
        // olad refuses to run as root: the folders must be nobody's to use.
        const passwd* nobody = ::getpwnam("nobody");
        if (nobody == nullptr) throw std::runtime_error("olad: this machine has no user 'nobody'");
        ::chmod(temp_.path().c_str(), 0711);
        for (const auto& entry : fs::recursive_directory_iterator(config_)) {
            if (::chown(entry.path().c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
                throw std::runtime_error("olad: cannot hand " + entry.path().string() +
                                         " to nobody");
            }
        }
        if (::chown(config_.c_str(), nobody->pw_uid, nobody->pw_gid) != 0) {
            throw std::runtime_error("olad: cannot hand its folder to nobody");
        }
    }
    port_ = FreeLoopbackPort();
}

Olad::~Olad() {
    Stop();
}

void Olad::Start() {
    // Another program may take the port between our pick and olad's bind: the first start
    // tries other ports; a restart keeps its port, which its clients know.
    const int attempts = started_before_ ? 1 : 3;
    // Attempts are three on the first start and one on a restart, each retry with a freshly picked
    // port. Once they are used up, the message carries the last try's log.
    for (int attempt = 1;; ++attempt) {
        if (Launch()) break;
        const std::string log = Log();
        if (attempt >= attempts) throw std::runtime_error("olad did not come up; its log:\n" + log);
        port_ = FreeLoopbackPort();
    }
    started_before_ = true;
}

bool Olad::Launch() {
    const std::string olad = Found({"/usr/bin/olad", "/usr/local/bin/olad"});
    if (olad.empty()) throw std::runtime_error("olad is not installed (Debian package ola)");
    std::vector<std::string> argv;
    if (::geteuid() == 0) {
        const std::string setpriv = Found({"/usr/bin/setpriv", "/bin/setpriv"});
        if (setpriv.empty()) {
            throw std::runtime_error("olad cannot run as root and setpriv is missing");
        }
        const passwd* nobody = ::getpwnam("nobody");
        if (nobody == nullptr) throw std::runtime_error("olad: this machine has no user 'nobody'");
        // --pdeathsig: olad ends with the test, also when the test is killed.
        argv = {setpriv,
                "--reuid=" + std::to_string(nobody->pw_uid),
                "--regid=" + std::to_string(nobody->pw_gid),
                "--clear-groups",
                "--pdeathsig=SIGTERM",
                "--"};
    }
    for (const std::string& arg :
         {olad, std::string("--config-dir"), config_, std::string("--rpc-port"),
          std::to_string(port_), std::string("--no-http"), std::string("--no-register-with-dns-sd"),
          std::string("--log-level"), std::string("3")}) {
        argv.push_back(arg);
    }
    // HOME points at the configuration folder, and olad's output goes to olad.log in the temporary
    // folder, which Log reads.
    process_ = std::make_unique<ChildProcess>(argv, ChildProcess::Env{{"HOME", config_}},
                                              temp_.path() + "/olad.log");
    // The wait ends early when the process has exited. Otherwise a fresh probe on each try must
    // connect and get the plugin list within 30 seconds.
    const bool answers = WaitFor(
        [&] {
            if (!process_->Running()) return true;
            OlaProbe probe(port_);
            return probe.connected() && probe.ActivePlugins().has_value();
        },
        std::chrono::seconds(30));
    // Ours answers: another olad at the port would leave ours ended.
    if (answers && process_->Running()) return true;
    // A failed launch is stopped and dropped before returning, so that Start can try again on
    // another port.
    process_->Stop();
    process_.reset();
    return false;
}

void Olad::Stop() {
    if (!process_) return;
    // A process halted by Pause is continued first, so that it can act on being stopped.
    process_->Signal(SIGCONT);
    process_->Stop();
    process_.reset();
}

// Call this only while olad runs, between Start and Stop: process_ is used without a check.
void Olad::Pause() {
    process_->Signal(SIGSTOP);
}

void Olad::Resume() {
    process_->Signal(SIGCONT);
}

pid_t Olad::pid() const {
    return process_ ? process_->pid() : -1;
}

std::string Olad::Log() const {
    std::ifstream in(temp_.path() + "/olad.log");
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lists the ola-*.conf files that hold a line reading enabled=true once blanks are removed, sorted
// by name. The constructor writes ola-dummy.conf as the only such file.
std::vector<std::string> Olad::EnabledPluginFiles() const {
    std::vector<std::string> enabled;
    for (const auto& entry : fs::directory_iterator(config_)) {
        const std::string name = entry.path().filename().string();
        if (!name.starts_with("ola-") || !name.ends_with(".conf")) continue;
        std::ifstream in(entry.path());
        for (std::string line; std::getline(in, line);) {
            line.erase(std::remove(line.begin(), line.end(), ' '), line.end());
            if (line == "enabled=true") enabled.push_back(name);
        }
    }
    std::sort(enabled.begin(), enabled.end());
    return enabled;
}

// Matches olad's socket inodes against the tables of its own network namespace under
// /proc/<pid>/net. The tenth column of each row is the inode, and each hit is reported as "proto
// local remote".
std::vector<std::string> Olad::InternetSockets() const {
    std::vector<std::string> sockets;
    if (!process_) return sockets;
    const std::set<std::string> inodes = SocketInodes(process_->pid());
    for (const char* proto : {"tcp", "tcp6", "udp", "udp6", "raw", "raw6", "udplite", "udplite6"}) {
        std::ifstream table("/proc/" + std::to_string(process_->pid()) + "/net/" + proto);
        std::string line;
        std::getline(table, line);  // header
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >>
                timeout >> inode;
            if (inodes.count(inode) != 0) {
                sockets.push_back(std::string(proto) + " " + local + " " + remote);
            }
        }
    }
    // Link-layer sockets would bypass IP altogether.
    std::ifstream packets("/proc/" + std::to_string(process_->pid()) + "/net/packet");
    std::string line;
    std::getline(packets, line);
    // In the packet table the inode is the last column, so the loop keeps the final word. Matching
    // rows are reported whole.
    while (std::getline(packets, line)) {
        std::istringstream fields(line);
        std::string word, inode;
        while (fields >> word) inode = word;
        if (inodes.count(inode) != 0) sockets.push_back("packet " + line);
    }
    return sockets;
}

bool Olad::OnlyLoopbackSockets() const {
    for (const std::string& socket : InternetSockets()) {
        std::istringstream fields(socket);
        std::string proto, local, remote;
        fields >> proto >> local >> remote;
        if (proto == "packet" || !IsLoopbackOrAny(local) || !IsLoopbackOrAny(remote)) return false;
        // Bound to every interface would let others reach it, and it reach them.
        if (local.substr(0, local.find(':')).find_first_not_of('0') == std::string::npos) {
            return false;
        }
    }
    return true;
}

}  // namespace tessaro::testing

#include "tests/lj_link/ljsim_process.h"

#include <atomic>

namespace tessaro::testing {
namespace {

std::vector<std::string> Command(const std::vector<std::string>& args) {
    std::vector<std::string> argv{TESSARO_LJSIM_PATH};
    argv.insert(argv.end(), args.begin(), args.end());
    return argv;
}

ChildProcess::Env Environment(const std::string& runtime_dir) {
    return {{"XDG_RUNTIME_DIR", runtime_dir}};
}

std::string NewOutFile(const std::string& runtime_dir) {
    static std::atomic<int> next{0};
    return runtime_dir + "/ljsim-" + std::to_string(++next) + ".out";
}

}  // namespace

// out_file_ is declared before child_ and lines_, so the name exists when the child writes to it
// and the reader opens it.
LjSimProcess::LjSimProcess(const std::string& runtime_dir, const std::vector<std::string>& args)
    : out_file_(NewOutFile(runtime_dir)),
      child_(Command(args), Environment(runtime_dir), out_file_, ChildProcess::Stderr::kOurs),
      lines_(out_file_) {}

int RunLjSim(const std::string& runtime_dir, const std::vector<std::string>& args) {
    return ChildProcess(Command(args), Environment(runtime_dir), "/dev/null",
                        ChildProcess::Stderr::kOurs)
        .Wait();
}

}  // namespace tessaro::testing

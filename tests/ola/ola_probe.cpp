/*
 * A test-side OLA client. The constructor opens a connection to olad on the given port and waits
 * for it. Each query sends one request whose single-use callback writes the answer into the
 * caller's locals, then runs the select server on this thread until that callback has fired. A
 * query gives nullopt or false when the connection is not open, when no answer comes within the
 * guard time, or when the daemon reports failure.
 */
#include "tests/ola/ola_probe.h"

#include <algorithm>
#include <chrono>

#include "platform/ola/ola_connection.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
#include <ola/Callback.h>
#include <ola/DmxBuffer.h>
#include <ola/client/ClientArgs.h>
#include <ola/client/ClientTypes.h>
#include <ola/client/Result.h>
#include <ola/plugin_id.h>
#pragma GCC diagnostic pop

namespace tessaro::testing {

using platform::ola_client::OlaConnection;

struct OlaProbe::Impl {
    ola::io::SelectServer ss;
    // The connection is built on ss; members are constructed in declaration order and destroyed in
    // reverse, so ss exists for the connection's whole life.
    OlaConnection connection{ss};

    // Serves the select server until `done` or a guard time against a stuck test.
    template <typename Done>
    bool Await(Done done) {
        const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Each pass runs the select server once, for at most 10 ms. The loop also ends if the
        // connection closes, since no answer can come then.
        while (!done() && connection.open() && std::chrono::steady_clock::now() < give_up) {
            ss.RunOnce(ola::TimeInterval(0, 10000));
        }
        // done() is asked again, so a timeout or a closed connection reports false.
        return done();
    }
};

OlaProbe::OlaProbe(std::uint16_t port) : impl_(new Impl) {
    bool done = false;
    // The open callback's flag is ignored: the callback only ends the wait, and connected() tells
    // whether the connection opened.
    impl_->connection.Open(port, std::chrono::seconds(5), [&done](bool) { done = true; });
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // The same 10 ms passes as Await, but without its open() check, since the connection is not
    // open yet.
    while (!done && std::chrono::steady_clock::now() < give_up) {
        impl_->ss.RunOnce(ola::TimeInterval(0, 10000));
    }
}

OlaProbe::~OlaProbe() {
    // Close runs while the Impl and its select server still exist.
    impl_->connection.Close();
    delete impl_;
}

bool OlaProbe::connected() const {
    return impl_->connection.open();
}

std::optional<platform::UniverseLevels> OlaProbe::Levels(std::uint32_t universe) {
    if (!connected()) return std::nullopt;
    bool answered = false, ok = false;
    platform::UniverseLevels levels{};
    // The unary + turns the capture-free lambda into a plain function pointer; the three pointers
    // to locals are bound as its leading arguments.
    auto* callback = ola::NewSingleCallback(
        +[](bool* answered, bool* ok, platform::UniverseLevels* levels,
            const ola::client::Result& result, const ola::client::DMXMetadata&,
            const ola::DmxBuffer& data) {
            *answered = true;
            *ok = result.Success();
            levels->fill(0);
            // levels is zeroed first, then at most kUniverseChannels channels are copied, so a
            // shorter buffer leaves the remaining channels at 0.
            const unsigned size = std::min<unsigned>(data.Size(), platform::kUniverseChannels);
            for (unsigned k = 0; k < size; ++k) (*levels)[k] = data.Get(k);
        },
        &answered, &ok, &levels);
    impl_->connection.client().FetchDMX(universe, callback);
    if (!impl_->Await([&] { return answered; }) || !ok) return std::nullopt;
    return levels;
}

std::optional<std::vector<std::string>> OlaProbe::ActivePlugins() {
    if (!connected()) return std::nullopt;
    bool answered = false, ok = false;
    std::vector<std::string> names;
    auto* callback = ola::NewSingleCallback(
        +[](bool* answered, bool* ok, std::vector<std::string>* names,
            const ola::client::Result& result, const std::vector<ola::client::OlaPlugin>& plugins) {
            *answered = true;
            *ok = result.Success();
            for (const auto& plugin : plugins) {
                // Only active plugins are listed, by name.
                if (plugin.IsActive()) names->push_back(plugin.Name());
            }
        },
        &answered, &ok, &names);
    impl_->connection.client().FetchPluginList(callback);
    if (!impl_->Await([&] { return answered; }) || !ok) return std::nullopt;
    return names;
}

std::optional<std::vector<std::uint32_t>> OlaProbe::DummyOutputUniverses() {
    if (!connected()) return std::nullopt;
    bool answered = false, ok = false;
    std::vector<std::uint32_t> universes;
    auto* callback = ola::NewSingleCallback(
        +[](bool* answered, bool* ok, std::vector<std::uint32_t>* universes,
            const ola::client::Result& result, const std::vector<ola::client::OlaDevice>& devices) {
            *answered = true;
            *ok = result.Success();
            for (const auto& device : devices) {
                for (const auto& port : device.OutputPorts()) {
                    // One entry is added per active output port on the dummy plugin's devices, so
                    // a universe can appear more than once.
                    if (port.IsActive()) universes->push_back(port.Universe());
                }
            }
        },
        &answered, &ok, &universes);
    impl_->connection.client().FetchDeviceInfo(ola::OLA_PLUGIN_DUMMY, callback);
    if (!impl_->Await([&] { return answered; }) || !ok) return std::nullopt;
    return universes;
}

bool OlaProbe::SendAndWait(std::uint32_t universe, const platform::UniverseLevels& levels) {
    if (!connected()) return false;
    bool answered = false, ok = false;
    ola::DmxBuffer buffer(levels.data(), static_cast<unsigned>(levels.size()));
    auto* callback = ola::NewSingleCallback(
        +[](bool* answered, bool* ok, const ola::client::Result& result) {
            *answered = true;
            *ok = result.Success();
        },
        &answered, &ok);
    impl_->connection.client().SendDMX(universe, buffer, ola::client::SendDMXArgs(callback));
    // True only when the daemon answered and reported success.
    return impl_->Await([&] { return answered; }) && ok;
}

}  // namespace tessaro::testing

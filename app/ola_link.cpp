/*
 * Keeps one DMX universe output in step with the OLA settings and mirrors its state as a status
 * text. Settings notices call Apply, which replaces or drops the output and registers it with the
 * LJ link. The output's state callback posts to wake_, so ShowState runs on the user-interface
 * thread.
 */
#include "app/ola_link.h"

#include "dispatch/sendto_lj.h"

namespace tessaro {

std::string OlaStatusText(bool enabled, const platform::DmxUniverseOutput* output) {
    if (!enabled) return "Off";
    if (output == nullptr) return "Not available";
    switch (output->state()) {
        case platform::UniverseState::Connecting:
            return "Connecting";
        case platform::UniverseState::Online:
            return "Online";
        case platform::UniverseState::NoDaemon:
            return "No olad";
        case platform::UniverseState::NoAnswer:
            return "No answer";
    }
    // Reached only for a state value outside the listed ones; the text is then empty.
    return "";
}

OlaLink::OlaLink(Core& core, LjLink& lj, platform::UiThread& ui, UniverseOutputFactory factory)
    : core_(core), lj_(lj), factory_(std::move(factory)) {
    wake_ = ui.CreateTarget([this](std::uint32_t, std::uintptr_t) { ShowState(); });
    // The weak pointer expires in the destructor, so a later settings notice skips Apply.
    core_.notices.subscribe([this, alive = std::weak_ptr<bool>(alive_)](Changed what) {
        if (what == Changed::Settings && !alive.expired()) Apply();
    });
    ShowState();
}

OlaLink::~OlaLink() {
    alive_.reset();
    // The LJ link lets go of the output before the output is destroyed.
    lj_.SetUniverseOutput(nullptr);
    output_.reset();
}

void OlaLink::Apply() {
    const Settings& s = core_.settings;
    const bool wanted = s.ola_enabled && factory_;
    // A changed universe or port drops the output so that it is recreated below; unchanged
    // settings keep the running one.
    if (!wanted || s.ola_universe != universe_ || s.ola_port != port_) {
        lj_.SetUniverseOutput(nullptr);
        output_.reset();
    }
    if (wanted && !output_) {
        platform::PostTarget* wake = wake_.get();
        output_ = factory_(s.ola_universe, s.ola_port, [wake] { wake->Post(0); });
        universe_ = s.ola_universe;
        port_ = s.ola_port;
        lj_.SetUniverseOutput(output_.get());
        platform::UniverseLevels levels{};
        // Channels are numbered from 1, so channel k fills slot k-1, and only the low byte of each
        // level is sent.
        for (int k = 1; k <= kDmxChannels; ++k) {
            levels[static_cast<std::size_t>(k - 1)] =
                static_cast<std::uint8_t>(core_.state.dmxLevel(k) & 0xFF);
        }
        output_->SendLevels(levels);
    }
    ShowState();
}

void OlaLink::ShowState() {
    std::string text = OlaStatusText(core_.settings.ola_enabled, output_.get());
    // Notifies only on a real change, so repeated state posts send no redundant notices.
    if (text == core_.status.lbl_ola_status) return;
    core_.status.lbl_ola_status = std::move(text);
    core_.notices.notify(Changed::StatusTexts);
}

}  // namespace tessaro

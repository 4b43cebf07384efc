/*
 * Keeps every port in one vector under mutex_, in the order added. Each call that alters it calls
 * Changed only after that lock is released, and Changed posts the watcher's message under
 * watcher_mutex_. Product names are made only when listing, since numbering repeats depends on the
 * whole list.
 */
#include "platform/midi/port_table.h"

#include <algorithm>

#include "platform/midi/port_names.h"

namespace tessaro::platform {

PortTable::PortTable(std::string own_client) : own_client_(std::move(own_client)) {}

// With own client "tessaro", "tessaro:in" and "tessaro-2:out" match, but "tessaro" and
// "tessarox:in" do not; an empty own client matches nothing.
bool PortTable::IsOwn(const std::string& raw) const {
    const std::size_t n = own_client_.size();
    return !own_client_.empty() && raw.compare(0, n, own_client_) == 0 && raw.size() > n &&
           (raw[n] == ':' || raw[n] == '-');
}

void PortTable::Add(MidiBackEnd back_end, std::uint64_t key, const std::string& raw,
                    bool readable) {
    if (raw.empty() || IsOwn(raw)) return;
    {
        std::lock_guard lock(mutex_);
        // The same key already listed keeps its first name and identity, and nothing is posted.
        for (const Entry& e : entries_) {
            if (e.back_end == back_end && e.key == key) return;
        }
        // Identities come from a counter that is never reset, so a returning port never gets an
        // old one.
        entries_.push_back({back_end, key, raw, readable, next_identity_++});
    }
    Changed();
}

void PortTable::Remove(MidiBackEnd back_end, std::uint64_t key) {
    std::size_t removed = 0;
    {
        std::lock_guard lock(mutex_);
        removed = std::erase_if(
            entries_, [&](const Entry& e) { return e.back_end == back_end && e.key == key; });
    }
    if (removed > 0) Changed();
}

void PortTable::Rename(MidiBackEnd back_end, std::uint64_t key, const std::string& raw) {
    bool changed = false;
    {
        std::lock_guard lock(mutex_);
        for (auto it = entries_.begin(); it != entries_.end(); ++it) {
            // Renaming to the same name changes nothing and posts nothing.
            if (it->back_end != back_end || it->key != key || it->raw == raw) continue;
            // A port renamed into the program's own name leaves the table.
            if (IsOwn(raw)) {
                entries_.erase(it);
            } else {
                it->raw = raw;
                // A fresh identity makes the renamed port count as a new one.
                it->identity = next_identity_++;
            }
            changed = true;
            // The loop ends here because erase invalidates the iterator; Add keeps keys unique, so
            // one match is all.
            break;
        }
    }
    if (changed) Changed();
}

void PortTable::RemoveClient(MidiBackEnd back_end, const std::string& client) {
    // The colon keeps "synth" from removing the ports of "synth2".
    const std::string prefix = client + ":";
    std::size_t removed = 0;
    {
        std::lock_guard lock(mutex_);
        removed = std::erase_if(entries_, [&](const Entry& e) {
            return e.back_end == back_end && e.raw.compare(0, prefix.size(), prefix) == 0;
        });
    }
    if (removed > 0) Changed();
}

void PortTable::RemoveAll(MidiBackEnd back_end) {
    std::size_t removed = 0;
    {
        std::lock_guard lock(mutex_);
        removed = std::erase_if(entries_, [&](const Entry& e) { return e.back_end == back_end; });
    }
    if (removed > 0) Changed();
}

void PortTable::RemoveAllBut(MidiBackEnd back_end, const std::vector<std::uint64_t>& keys) {
    std::size_t removed = 0;
    {
        std::lock_guard lock(mutex_);
        removed = std::erase_if(entries_, [&](const Entry& e) {
            // Linear search per entry: entries times keys comparisons.
            return e.back_end == back_end &&
                   std::find(keys.begin(), keys.end(), e.key) == keys.end();
        });
    }
    if (removed > 0) Changed();
}

bool PortTable::HasIdentity(std::uint64_t identity) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.identity == identity; });
}

bool PortTable::Has(MidiBackEnd back_end, std::uint64_t key) const {
    std::lock_guard lock(mutex_);
    return std::any_of(entries_.begin(), entries_.end(),
                       [&](const Entry& e) { return e.back_end == back_end && e.key == key; });
}

std::vector<ListedPort> PortTable::List(bool inputs) const {
    std::vector<ListedPort> ports;
    std::vector<std::string> raws;
    {
        std::lock_guard lock(mutex_);
        for (const Entry& e : entries_) {
            // Readable ports are our inputs.
            if (e.readable != inputs) continue;
            ports.push_back({e.back_end, e.raw, {}, e.identity});
            raws.push_back(e.raw);
        }
    }
    // Names are made outside the lock over the filtered list, so inputs and outputs are numbered
    // apart.
    const std::vector<std::string> names = ProductNamesOf(raws);
    for (std::size_t i = 0; i < ports.size(); ++i) ports[i].name = names[i];
    return ports;
}

PresentPorts PortTable::Ports() const {
    PresentPorts present;
    // Each List takes the lock on its own, so a change between the two calls can show inputs and
    // outputs from different moments.
    for (const ListedPort& p : List(true)) present.inputs.push_back({p.name, p.identity});
    for (const ListedPort& p : List(false)) present.outputs.push_back({p.name, p.identity});
    return present;
}

void PortTable::SetWatcher(PostTarget* target, std::uint32_t msg) {
    std::lock_guard lock(watcher_mutex_);
    target_ = target;
    msg_ = msg;
}

void PortTable::Changed() {
    std::lock_guard lock(watcher_mutex_);
    // Without a watcher a change goes unreported.
    if (target_ != nullptr) target_->Post(msg_);
}

}  // namespace tessaro::platform

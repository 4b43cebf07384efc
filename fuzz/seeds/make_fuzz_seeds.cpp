// Writes the seed corpus of every fuzz target: a few valid inputs built with the
// program's own writers, and a few edge cases. Usage: make_fuzz_seeds <fuzz folder>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "device/device_file.h"
#include "dispatch/lj_lists.h"
#include "model/show.h"
#ifdef TESSARO_HAS_LINK
#include "platform/link/wire.h"
#endif

using namespace tessaro;
using Bytes = std::vector<std::uint8_t>;

namespace {

// Set once by main from its argument; Write builds every seed path under it, so it must hold the
// folder before any seed function runs.
std::filesystem::path root;

// Each seed lands in <root>/<target>/corpus/<name>; create_directories does nothing when the
// folder exists, and a seed with the same name is overwritten.
void Write(const std::string& target, const std::string& name, const Bytes& bytes) {
    const auto dir = root / target / "corpus";
    std::filesystem::create_directories(dir);
    std::ofstream(dir / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
}

// Little-endian, matching FuzzInput::U16, which reads the low byte first: 0x1234 is written as
// 0x34, 0x12.
void PutU16(Bytes& out, std::uint16_t v) {
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}
// Low half first, so 0x1002A becomes 2A 00 01 00.
void PutU32(Bytes& out, std::uint32_t v) {
    PutU16(out, static_cast<std::uint16_t>(v));
    PutU16(out, static_cast<std::uint16_t>(v >> 16));
}

// One TLJListEntry (number, 4 unused bytes, name) or TLJHotkeyEntry (code, name).
void ListEntry(Bytes& out, std::int32_t number, const std::string& name, bool hotkey) {
    PutU32(out, static_cast<std::uint32_t>(number));
    if (!hotkey) PutU32(out, 0);
    // The entry size minus its header (a 4-byte code, or a 4-byte number plus 4 unused bytes); the
    // length byte and field-1 name bytes then fill the entry exactly, with names cut and
    // zero-padded to fit.
    const std::size_t field =
        (hotkey ? ljlist::kHotkeyEntrySize : ljlist::kListEntrySize) - (hotkey ? 4 : 8);
    // A single byte, so the length of a name over 255 characters would wrap.
    out.push_back(static_cast<std::uint8_t>(name.size()));
    for (std::size_t i = 0; i + 1 < field; ++i) {
        out.push_back(i < name.size() ? static_cast<std::uint8_t>(name[i]) : 0);
    }
}

Bytes SequenceBlock() {
    Bytes b;
    ListEntry(b, 12, "Intro", false);
    // Stored as the 32-bit two's complement of -5.
    ListEntry(b, -5, "Blackout", false);
    ListEntry(b, 7, "Chase", false);
    return b;
}
Bytes HotkeyBlock() {
    Bytes b;
    ListEntry(b, 65, "A", true);
    // A code with bits above 16 set.
    ListEntry(b, 0x1002A, "Shift F1", true);
    return b;
}

void LjListSeeds() {
    // [op even][data id index][u16 length][bytes] copy-data; [op odd][u32 wParam] posted.
    auto copy = [](Bytes& in, std::uint8_t id_index, const Bytes& block) {
        in.push_back(0);
        in.push_back(id_index);
        PutU16(in, static_cast<std::uint16_t>(block.size()));
        in.insert(in.end(), block.begin(), block.end());
    };
    Bytes in;
    copy(in, 1, SequenceBlock());
    copy(in, 0, HotkeyBlock());
    Write("lj_lists", "sequences_and_hotkeys", in);
    in.clear();
    Bytes ragged = SequenceBlock();
    // Cutting 3 bytes leaves the third entry incomplete, so only two whole records remain.
    ragged.resize(ragged.size() - 3);
    // Index 8 is the first entry's name length byte, after 4 bytes of number and 4 unused.
    ragged[8] = 255;  // a length byte past the name's field
    copy(in, 2, ragged);
    copy(in, 5, SequenceBlock());  // an id LJ does not send
    // Op 1 is odd with bit 1 clear, so it posts kListReady; op 3 below sets bit 1 and posts
    // kHotkeysReady.
    in.push_back(1);
    PutU32(in, 4);  // a rebuild of a list that does not exist
    in.push_back(3);
    PutU32(in, 0);
    Write("lj_lists", "ragged_and_unknown", in);
}

void DeviceSeeds() {
    TDeviceDef def{};
    // Each count is one past the last defined control, as in FuzzCore: 4 buttons means 3 are
    // defined.
    def.buttons.count = 4;
    def.faders.count = 3;
    for (int i = 1; i <= 3; ++i) def.button(i) = {144, 60 + i, {}};
    for (int i = 1; i <= 2; ++i) def.fader(i) = {176, 7 + i, {}};
    auto image = [](const TDeviceDef& d) {
        const DeviceImage img = BuildDeviceImage(d);
        return Bytes(img.begin(), img.end());
    };
    Bytes file = image(def);
    // After the image come the triples device_file_fuzz hands to HandleMidiEvent: note 61 on at
    // 127, then at 0, then controller 8 at 100 and controller 9 at 0.
    for (std::uint8_t e : {144, 61, 127, 144, 61, 0, 176, 8, 100, 176, 9, 0}) file.push_back(e);
    Write("device_file", "three_buttons_two_faders", file);
    Write("device_file", "empty", image(TDeviceDef{}));
    TDeviceDef full{};
    full.buttons.count = full.faders.count = kMaxDeviceCount;
    // Status -1 and data 1 of 1 << 30 lie outside MIDI's byte ranges.
    for (int i = 1; i <= kControlCount; ++i) full.button(i) = full.fader(i) = {-1, 1 << 30, {}};
    Write("device_file", "full_odd_values", image(full));
    TDeviceDef bad = def;
    // One past kMaxDeviceCount, which the load has to handle without defining controls past the
    // tables.
    bad.faders.count = kMaxDeviceCount + 1;
    Write("device_file", "count_too_large", image(bad));
    const Bytes whole = image(def);
    // Only 300 bytes, fewer than kDeviceFileSize, so the target sees a short file.
    Write("device_file", "short", Bytes(whole.begin(), whole.begin() + 300));
}

void ShowSeeds() {
    // page, button, fader, event count, events, then patches [u32 offset][u8 length][bytes].
    auto patch = [](Bytes& in, std::size_t offset, const void* bytes, std::size_t n) {
        const auto* p = static_cast<const std::uint8_t*>(bytes);
        // Chunks of at most 255 bytes, since a patch length is one byte: 600 bytes go out as 255,
        // 255 and 90 at offset, offset+255 and offset+510.
        for (std::size_t done = 0; done < n; done += 255) {
            const std::size_t len = std::min<std::size_t>(255, n - done);
            PutU32(in, static_cast<std::uint32_t>(offset + done));
            in.push_back(static_cast<std::uint8_t>(len));
            in.insert(in.end(), p + done, p + done + len);
        }
    };
    // Built in memory only as the source of the patches; only the patched byte ranges reach the
    // seed.
    Show show;
    TButtonRec& b1 = show.button(1, 1);
    b1.caption.assign("Go");
    b1.press_action.kind.assign("lj");
    b1.press_action.command.assign("execcmd");
    b1.press_action.object.assign("cue");
    b1.press_action.number.assign("0042");
    TButtonRec& b2 = show.button(1, 2);
    b2.ignorepage = 1;
    b2.press_action.kind.assign("intcmd");
    b2.press_action.command.assign("pagechange");
    b2.press_action.object.assign("3");
    TFaderRec& f1 = show.fader(1, 1);
    f1.dmxpatch = 12;
    f1.threshold_up = 100;
    f1.action_up.kind.assign("lj");
    f1.action_up.command.assign("execcmd");
    f1.action_up.object.assign("seq");
    f1.action_up.state.assign("toggle");
    f1.action_up.number.assign("5");
    show.page(3).label.assign("Finale");
    TFaderRec& f3 = show.fader(3, 1);
    f3.caption.length = 255;  // longer than its field
    f3.dmxpatch = 513;        // past the last channel
    f3.position = -40;

    // Page 0, button 0, fader 0, 4 events, then four status/data/data triples.
    Bytes in = {0, 0, 0, 4, 0x90, 0, 127, 0x90, 1, 127, 0xB0, 0, 120, 0xB0, 0, 3};
    const auto* bytes = show.bytes().data();
    // Pages are counted from 1, so page 3 starts at 2 * kPageImageSize.
    const auto page_at = [](int p) { return static_cast<std::size_t>(p - 1) * kPageImageSize; };
    // Both button records of page 1 are copied in one patch.
    patch(in, page_at(1) + offsetof(TPageRec, buttons),
          bytes + page_at(1) + offsetof(TPageRec, buttons), 2 * sizeof(TButtonRec));
    patch(in, page_at(1) + offsetof(TPageRec, faders),
          bytes + page_at(1) + offsetof(TPageRec, faders), sizeof(TFaderRec));
    Write("show_file", "actions_on_page_1", in);

    Bytes odd = {2, 0, 0, 2, 0xB0, 0, 127, 0xB0, 0, 0};
    // The first 40 bytes of page 3 carry its label.
    patch(odd, page_at(3), bytes + page_at(3), 40);
    patch(odd, page_at(3) + offsetof(TPageRec, faders),
          bytes + page_at(3) + offsetof(TPageRec, faders), sizeof(TFaderRec));
    Write("show_file", "odd_values_on_page_3", odd);
    // One event and no patches, so the show stays as created.
    Write("show_file", "zeroed", Bytes{15, 127, 127, 1, 0x90, 127, 127});
}

void SettingsSeeds() {
    auto seed = [](const std::string& name, std::uint8_t key, const std::string& value,
                   const std::string& text) {
        // [key index][value length][value][text], as settings_file_fuzz reads it; the key index
        // picks a section and key modulo five entries, 4 being the upper-case MIDI/Device.
        Bytes in = {key, static_cast<std::uint8_t>(value.size())};
        in.insert(in.end(), value.begin(), value.end());
        in.insert(in.end(), text.begin(), text.end());
        Write("settings_file", name, in);
    };
    seed("full_file", 1, "/home/op/show.tsf",
         "[midi]\r\ndevice=Surface A\r\ndisableout=0\r\n[startup]\r\nload_last_tessarofile=1\r\n"
         "last_tessarofile=/home/op/old.tsf\r\nload_last_device=1\r\nlast_device=x.tsd\r\n"
         "restore_fader=1\r\nremeber_windows=0\r\n[lj]\r\nsend_hotkeys=1\r\nauto_update=1\r\n"
         "enable_dmxin=0\r\n[onexit]\r\nautosave=1\r\nreset_device=0\r\n[view]\r\n"
         "view_showstatus=1\r\n");
    seed("odd_lines", 0, "B",
         "; comment\n[ MIDI ]\n  Device =  \"quoted\" \n[midi\n=\n[]\ndevice\n");
    // Empty text means no settings file at all in that target.
    seed("no_file", 4, "x", "");
}

#ifdef TESSARO_HAS_LINK
void LinkSeeds() {
    using namespace tessaro::platform::link;
    const Bytes seq = SequenceBlock(), hot = HotkeyBlock();
    Bytes frames;
    // Built with the writers themselves, so each frame is one the wire target must write back byte
    // for byte.
    AppendCopyData(frames, 1, 9, ljlist::kSequencesDataId, seq);
    AppendMessage(frames, 2, 0x400, 0, 0);
    AppendCopyData(frames, 3, 9, ljlist::kHotkeysDataId, hot);
    Bytes wire = frames;
    Write("wire", "copydata_message_copydata", wire);
    Bytes reply;
    AppendReply(reply, 77, -1);
    Write("wire", "reply", reply);
    // 30 bytes cut from the frames, a frame the reader must wait on.
    Bytes truncated(frames.begin(), frames.begin() + 30);
    Write("wire", "truncated", truncated);
    Bytes bad;
    // A declared length near 2^32 in front of only 4 more bytes.
    PutU32(bad, 0xFFFFFFF0u);
    PutU32(bad, 2);
    Write("wire", "huge_length", bad);

    Bytes sock = {16};  // pieces of 17 bytes: frames split across reads
    sock.insert(sock.end(), frames.begin(), frames.end());
    Write("link_socket", "lists_in_pieces", sock);
    // The piece size is 255 + 1, so the whole input goes out in one write.
    Bytes whole = {255};
    AppendMessage(whole, 5, 12, 1, 2);
    AppendReply(whole, 6, 0);  // a reply where a request belongs: the link hangs up
    Write("link_socket", "message_then_reply", whole);
}
#endif

}  // namespace

// Any argument count but one folder returns 2 before anything is written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <fuzz folder>\n", argv[0]);
        return 2;
    }
    root = argv[1];
    LjListSeeds();
    DeviceSeeds();
    ShowSeeds();
    SettingsSeeds();
#ifdef TESSARO_HAS_LINK
    LinkSeeds();
#endif
    return 0;
}

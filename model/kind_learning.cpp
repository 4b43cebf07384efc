/*
 * Turns each received message into a button proposal and a fader proposal; each half keeps just
 * the previous note or control change it needs to upgrade its guess.
 */
#include "model/kind_learning.h"

namespace tessaro {
namespace {

int Rank(ControlKind kind) {
    switch (kind) {
        case ControlKind::NoteButton:
            return 1;
        case ControlKind::VelocityButton:
            return 2;
        default:
            return 0;
    }
}

}  // namespace

void KindLearner::Take(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    TakeButton(status, data1, data2);
    TakeFader(status, data1);
}

void KindLearner::TakeButton(std::uint8_t status, std::uint8_t data1, std::uint8_t data2) {
    const int type = status & 0xF0;
    if (type != 0x80 && type != 0x90) {
        note_status_ = note_ = -1;
        button_ = {ControlKind::Standard, status, data1};
        return;
    }
    // A note-off and a note-on on one channel share this key, so a release counts as the same
    // note.
    const std::int32_t note_on = 0x90 | (status & 0x0F);
    const bool same_note = note_on == note_status_ && data1 == note_;
    ControlKind kind = ControlKind::Standard;
    if (type == 0x80) {
        kind = ControlKind::NoteButton;  // a release by note-off
    } else if (data2 != 0 && data2 != 127) {
        kind = ControlKind::VelocityButton;
    }
    // For example, a note-on at velocity 100 proposes a velocity button; its note-off, which ranks
    // lower, keeps that proposal.
    if (same_note && Rank(button_.kind) > Rank(kind)) kind = button_.kind;
    note_status_ = note_on;
    note_ = data1;
    button_ = kind == ControlKind::Standard ? LearnProposal{kind, status, data1}
                                            : LearnProposal{kind, note_on, data1};
}

void KindLearner::TakeFader(std::uint8_t status, std::uint8_t data1) {
    const int type = status & 0xF0;
    const std::int32_t last_status = last_cc_status_;
    const std::int32_t last_cc = last_cc_;
    // These are read before being overwritten so the pair test sees the previous message; a
    // message of any other type clears them.
    last_cc_status_ = type == 0xB0 ? status : -1;
    last_cc_ = type == 0xB0 ? data1 : -1;
    if (type == 0xE0) {
        fader_ = {ControlKind::PitchBendFader, status, 0};
        return;
    }
    if (type == 0xB0) {
        const bool same_pair = fader_.kind == ControlKind::FineFader && fader_.byte1 == status &&
                               (data1 == fader_.byte2 || data1 == fader_.byte2 + 32);
        // Further MSBs or LSBs of the learned pair keep the 14-bit proposal.
        if (same_pair) return;
        // An LSB that comes directly after its MSB, such as status 176 with controller 7 and then
        // 39, proposes a 14-bit fader on 7.
        if (data1 >= 32 && data1 < 64 && last_status == status && last_cc == data1 - 32) {
            fader_ = {ControlKind::FineFader, status, data1 - 32};
            return;
        }
    }
    fader_ = {ControlKind::Standard, status, data1};
}

}  // namespace tessaro

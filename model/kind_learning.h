#pragma once
// "Auto learn" beyond the two bytes: from the messages a control sent, the kind that the
// device editor proposes for the next added button and fader, with the bytes that define
// a control of that kind. Messages that fit the standard kind propose it with the message's
// own status and data-1, exactly the fields that learning always filled.

#include <cstdint>

#include "model/control_kind.h"

namespace tessaro {

struct LearnProposal {
    ControlKind kind = ControlKind::Standard;
    std::int32_t byte1 = 0;
    std::int32_t byte2 = 0;
};

class KindLearner {
  public:
    // One received message; the proposals below follow it.
    void Take(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    const LearnProposal& button() const { return button_; }
    const LearnProposal& fader() const { return fader_; }

  private:
    void TakeButton(std::uint8_t status, std::uint8_t data1, std::uint8_t data2);
    void TakeFader(std::uint8_t status, std::uint8_t data1);

    LearnProposal button_;
    LearnProposal fader_;
    // The note last touched (status with the note-on type, note); -1 for none. A proposal
    // for the same note only ever moves on (standard, note button, velocity button).
    std::int32_t note_status_ = -1;
    std::int32_t note_ = -1;
    // The control change before this message, to see an MSB/LSB pair.
    std::int32_t last_cc_status_ = -1;
    std::int32_t last_cc_ = -1;
};

}  // namespace tessaro

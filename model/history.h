#pragma once
// The MIDI input and output history lists: append, then drop the oldest entry once the
// list reaches 30, so at most 29 remain. The count of lines ever appended lets a view
// that redraws once per frame append exactly the lines it has not shown yet.

#include <cstdint>
#include <deque>
#include <string>

namespace tessaro {

class History {
  public:
    static constexpr std::size_t kDropAt = 30;

    void append(std::string line) {
        ++appended_;
        lines_.push_back(std::move(line));
        if (lines_.size() >= kDropAt) lines_.pop_front();
    }
    const std::deque<std::string>& lines() const { return lines_; }
    std::size_t size() const { return lines_.size(); }
    // Lines appended since the list was made, dropped ones included.
    std::uint64_t appended() const { return appended_; }

  private:
    std::deque<std::string> lines_;
    std::uint64_t appended_ = 0;
};

// status, data 1 and data 2 in decimal joined by " - ".
std::string MidiText(int status, int data1, int data2);

}  // namespace tessaro

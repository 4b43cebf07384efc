#pragma once
// The stand-in's optional window: the last commands received and the 512 DMX-in levels.

#include <memory>

namespace tessaro::ljsim {

class StandIn;

class SimWindow {
  public:
    explicit SimWindow(const StandIn& stand_in);
    ~SimWindow();
    void Refresh();
    void Show();

  private:
    struct Widgets;
    const StandIn& stand_in_;
    std::unique_ptr<Widgets> widgets_;
};

}  // namespace tessaro::ljsim

// The sampler's one contact with the world outside it: inside its long loops
// a move gives the program a chance to handle waiting user input. The run
// monitor implements it; code without a window passes a pump that does nothing.
#pragma once

namespace tarvek {

class EventPump {
  public:
    virtual ~EventPump() = default;
    // Handles waiting user input, then returns. The moves call it once per
    // locus (or locus and population), so it must cost next to nothing when
    // there is nothing to do, and it must not change the model state.
    virtual void process_events() = 0;
};

// A pump with nothing to pump: for runs without a window, tests and benchmarks.
class NoEvents final : public EventPump {
  public:
    void process_events() override {}
};

}  // namespace tarvek

#pragma once
// Fixed pauses (1000 ms, 100 ms) go through one replaceable sleeper. The window system's
// sleeper keeps the windows painted and timers running while the handler waits, and keeps the
// user's input queued until the pause is over, as a blocked thread would; tests install one
// that records the pauses and returns at once.
namespace kestrel {

class Sleeper {
  public:
    virtual ~Sleeper() = default;
    virtual void pause(int milliseconds) = 0;
};

// The installed sleeper, else the window system's, else a plain sleep of the thread.
Sleeper& sleeper();
// Installs a sleeper (not owned); nullptr restores the window system's.
void setSleeper(Sleeper* sleeper);

} // namespace kestrel

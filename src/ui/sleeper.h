#pragma once
// Fixed pauses (1000 ms, 100 ms) go through one replaceable sleeper. The real one keeps the
// windows painted while the handler waits but takes no user input; tests install one that
// records the pauses and returns at once.
namespace kestrel {

class Sleeper {
  public:
    virtual ~Sleeper() = default;
    virtual void pause(int milliseconds) = 0;
};

Sleeper& sleeper();
// Installs a sleeper (not owned); nullptr restores the real one.
void setSleeper(Sleeper* sleeper);

} // namespace kestrel

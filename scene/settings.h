#pragma once

#include <memory>

// A request to an output port: the quality level, flags and parameters one kind of port is
// computed for. Each port kind defines its own request class; a port only ever compares requests
// of its own kind. Ports and inputs own the copies they hold.
class Settings {
  public:
    virtual ~Settings() = default;

    // True when the other request (of the same kind) asks for something else. Not necessarily
    // symmetric: a request may carry a "force" flag that makes it differ from everything.
    virtual bool differs(const Settings& other) const = 0;
    // A new copy of every field.
    virtual std::unique_ptr<Settings> clone() const = 0;

  protected:
    Settings() = default;
    Settings(const Settings&) = default;
    Settings& operator=(const Settings&) = default;
};

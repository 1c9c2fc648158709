#pragma once

// The swap that puts a test's stand-in in a service's place and gives the service back.

namespace ff_test {

// Puts a stand-in in a service's place for the object's life; the one it replaced comes back
// after, so a test never leaves the started program without its service.
template <typename Service>
class SwappedService {
  public:
    SwappedService(Service* (*get)(), void (*set)(Service*), Service* standIn)
        : set_(set), kept_(get()) {
        set_(standIn);
    }
    ~SwappedService() { set_(kept_); }
    SwappedService(const SwappedService&) = delete;
    SwappedService& operator=(const SwappedService&) = delete;

  private:
    void (*set_)(Service*);
    Service* kept_;
};

}  // namespace ff_test

#pragma once

#include <atomic>
#include <system_error>
#include <thread>

#include "base/thread_pool.h"

// A thread starter for ThreadPool that starts the first `allowed` threads
// (all when negative) and then fails as the system does when it has no more.
struct ThreadStarts {
  explicit ThreadStarts(int allowed) : allowed(allowed) {}

  ThreadPool::StartThread Starter() {
    return [this](std::function<void()> body) {
      if (allowed >= 0 && tried.fetch_add(1) >= allowed) {
        throw std::system_error(std::make_error_code(std::errc::resource_unavailable_try_again));
      }
      if (allowed < 0) tried.fetch_add(1);
      return std::thread(std::move(body));
    };
  }

  int allowed;
  std::atomic<int> tried{0};  // starts asked for
};

/*
 * Blocks SIGINT, SIGTERM and SIGHUP once per process and hands them to a detached thread that
 * loops on sigwait, setting the flag Interrupted() reads.
 */
#include "interrupts.h"

#include <pthread.h>

#include <atomic>
#include <csignal>
#include <mutex>
#include <thread>

namespace vx {
namespace {

std::atomic<bool> gInterrupted{false};

}  // namespace

void WatchForInterrupts() {
  static std::once_flag once;
  std::call_once(once, [] {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    // If blocking fails, no waiting thread starts and the flag never rises.
    if (pthread_sigmask(SIG_BLOCK, &set, nullptr) != 0) return;
    std::thread([set] {
      for (;;) {
        int signal = 0;
        if (sigwait(&set, &signal) == 0) gInterrupted = true;
      }
    }).detach();
  });
}

bool Interrupted() { return gInterrupted.load(); }

}  // namespace vx

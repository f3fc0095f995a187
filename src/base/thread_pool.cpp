#include "base/thread_pool.h"

#include <sched.h>

#include <algorithm>
#include <cerrno>
#include <exception>

struct ThreadPool::Batch {
  const std::function<void(int)>& job;
  int count;
  const std::atomic<bool>* cancel;
  // All under the pool's mutex.
  int next = 0;
  // Run leaves, and the Batch ends with it, only once this is back at 0.
  int running = 0;
  bool stopped = false;  // by `cancel` or a job's exception
  std::exception_ptr error;
};

int ThreadPool::Cores() {
  // The cores this thread may run on: taskset, cgroups' cpusets and the
  // like leave fewer than the machine has. The set grows until it holds
  // every core the kernel knows of.
  for (int size = 1024; size <= (1 << 20); size *= 2) {
    cpu_set_t* set = CPU_ALLOC(size_t(size));
    if (!set) break;
    const size_t bytes = CPU_ALLOC_SIZE(size_t(size));
    CPU_ZERO_S(bytes, set);
    const int got = sched_getaffinity(0, bytes, set);
    const int count = got == 0 ? CPU_COUNT_S(bytes, set) : 0;
    const bool tooSmall = got != 0 && errno == EINVAL;
    CPU_FREE(set);
    if (count > 0) return count;
    if (!tooSmall) break;
  }
  return int(std::max(1u, std::thread::hardware_concurrency()));
}

ThreadPool::ThreadPool(int threads, StartThread start) {
  if (threads <= 0) threads = Cores();
  if (!start) start = [](std::function<void()> body) { return std::thread(std::move(body)); };
  // Reserved first: a started thread is never dropped unjoined by a failed
  // push_back.
  helpers_.reserve(size_t(threads - 1));
  for (int i = 1; i < threads; ++i) {
    try {
      helpers_.push_back(start([this] { HelperLoop(); }));
    } catch (const std::exception&) {
      break;  // no more threads to be had: the ones running do the work
    }
  }
}

ThreadPool::~ThreadPool() {
  {
    std::lock_guard lock(mutex_);
    stop_ = true;
  }
  wake_.notify_all();
  for (std::thread& t : helpers_) t.join();
}

ThreadPool& ThreadPool::Process() {
  static ThreadPool pool;
  return pool;
}

int ThreadPool::Take(Batch& batch) {
  // Looked at before `cancel`: a flag set after the last job was taken does not make Run return
  // false.
  if (batch.stopped || batch.next >= batch.count) return -1;
  if (batch.cancel && batch.cancel->load()) {
    batch.stopped = true;
    return -1;
  }
  return batch.next++;
}

ThreadPool::Batch* ThreadPool::Claimable() {
  for (Batch* batch : batches_) {
    if (!batch->stopped && batch->next < batch->count) return batch;
  }
  return nullptr;
}

void ThreadPool::RunJob(Batch& batch, int index, std::unique_lock<std::mutex>& lock) {
  ++batch.running;
  // Released for the job alone, so that other threads can draw jobs meanwhile and the job may call
  // Run itself.
  lock.unlock();
  std::exception_ptr error;
  try {
    batch.job(index);
  } catch (...) {
    error = std::current_exception();
  }
  lock.lock();
  --batch.running;
  if (error) {
    batch.stopped = true;
    if (!batch.error) batch.error = error;
  }
  done_.notify_all();
}

void ThreadPool::HelperLoop() {
  std::unique_lock lock(mutex_);
  for (;;) {
    Batch* batch = nullptr;
    wake_.wait(lock, [&] { return stop_ || (batch = Claimable()) != nullptr; });
    if (stop_) return;
    const int index = Take(*batch);
    if (index < 0) continue;  // cancelled since
    RunJob(*batch, index, lock);
  }
}

bool ThreadPool::Run(int count, const std::function<void(int)>& job,
                     const std::atomic<bool>* cancel) {
  if (count <= 0) return true;
  Batch batch{job, count, cancel, 0, 0, false, {}};
  std::unique_lock lock(mutex_);
  const bool shared = count > 1 && !helpers_.empty();
  if (shared) {
    batches_.push_back(&batch);
    wake_.notify_all();
  }
  for (;;) {
    const int index = Take(batch);
    if (index >= 0) {
      RunJob(batch, index, lock);
      continue;
    }
    if (batch.running == 0 && (batch.stopped || batch.next >= batch.count)) break;
    // Jobs of this batch still run on helpers here, so a notification from RunJob is bound to
    // follow.
    done_.wait(lock);
  }
  if (shared) batches_.erase(std::find(batches_.begin(), batches_.end(), &batch));
  lock.unlock();
  if (batch.error) std::rethrow_exception(batch.error);
  return !batch.stopped;
}
